# GoogleTest for cross builds: the system's GoogleTest is built for the build
# machine, so the sources that Debian's googletest package installs are
# compiled here with the cross compiler, as part of the build. Provides the
# same GTest::gtest and GTest::gtest_main targets as find_package(GTest)
# (GoogleTest's own build defines them).
set(ZELTA_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian package googletest)")
if(NOT EXISTS ${ZELTA_GTEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${ZELTA_GTEST_SOURCE}: install the googletest package")
endif()

set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
add_subdirectory(${ZELTA_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

