-- Builds the session that tools/ardour/check-gui.sh opens in Ardour's GUI:
-- one stereo audio track "Effect" with the plug-in inserted pre-fader, saved.
--
--   ardour7-lua gui_session.lua SESSION_DIR PLUGIN_PATH [MOVING_SECONDS]
--
-- The level parameter (Mix or Volume) gets an automation lane in Play mode
-- that holds the parameter's current value for the first second and then falls
-- to 0 over AUTOMATION_SECONDS, so that rolling the transport moves the level
-- from the host's side while the panel is open. (The flat first second keeps
-- the value exact while the transport stands at the start: Ardour evaluates
-- the lane there, and on a slope it would set a value a hair off.)
-- With MOVING_SECONDS the lane then goes on rising to 1 and falling to 0 every
-- SWING_SECONDS until at least that many seconds after the fall, so that a long
-- play (the open/close stress) keeps the knob turning all the time.
--
-- Prints INFO/FAIL lines and, on success, one line per parameter:
--   PARAM index value "name"
-- and one line naming the automated parameter:
--   AUTOMATED index
-- Exits 1 when anything failed.

io.stdout:setvbuf ("line")

local session_dir, plugin_path, moving = table.unpack (arg)
moving = tonumber (moving or "0") or 0
if not (session_dir and plugin_path) then
	print ("usage: ardour7-lua gui_session.lua SESSION_DIR PLUGIN_PATH")
	os.exit (2)
end

local SESSION_NAME = "zelta-gui"
local SAMPLE_RATE  = 48000
local AUTOMATION_SECONDS = 8
local SWING_SECONDS = 2

local function fail (fmt, ...)
	print ("FAIL: " .. string.format (fmt, ...))
	io.stdout:flush ()
	if Session then close_session () end
	os.exit (1)
end

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
if not backend then fail ("Ardour has no dummy audio backend") end
AudioEngine:set_sample_rate (SAMPLE_RATE)
if AudioEngine:start () ~= 0 then fail ("the dummy audio engine did not start") end

if not create_session (session_dir, SESSION_NAME, SAMPLE_RATE) then
	fail ("could not create a session in %s", session_dir)
end

local entry = nil
for p in ARDOUR.LuaAPI.list_plugins ():iter () do
	-- a VST 2 plug-in is known by its file, an LV2 plug-in by its URI
	if p.path == plugin_path or p.unique_id == plugin_path then entry = p end
end
if not entry then fail ("Ardour did not discover %s", plugin_path) end

local list = Session:new_audio_track (2, 2, nil, 1, "Effect", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
if list:size () ~= 1 then fail ("could not create a stereo audio track") end
list = nil
local track = Session:route_by_name ("Effect"):to_track ()

local proc = ARDOUR.LuaAPI.new_plugin (Session, entry.name, entry.type, "")
if proc:isnil () then fail ("Ardour could not instantiate %s", entry.name) end
if track:add_processor_by_index (proc, 0, nil, true) ~= 0 then fail ("could not insert %s", entry.name) end

local insert = proc:to_insert ()
local plugin = insert:plugin (0)
print (string.format ("INFO: inserted \"%s\" by \"%s\" on stereo track \"Effect\"", plugin:name (), plugin:maker ()))
-- Parameters by control number n; Ardour numbers an LV2 plug-in's by port
-- (audio ports included), so the port of each control is kept as well.
local ports = {}
for j = 0, plugin:parameter_count () - 1 do
	if plugin:parameter_is_control (j) and plugin:parameter_is_input (j) then ports[#ports + 1] = j end
end
for n, j in ipairs (ports) do
	local _, pd = plugin:get_parameter_descriptor (j, ARDOUR.ParameterDescriptor ())
	local value = ARDOUR.LuaAPI.get_plugin_insert_param (insert, n - 1, false)
	print (string.format ("PARAM %d %.9g \"%s\"", n - 1, value, pd[2].label))
end

-- the level parameter falls from its value to 0 while the transport rolls
local level, level_port = nil, nil
for n, j in ipairs (ports) do
	local _, pd = plugin:get_parameter_descriptor (j, ARDOUR.ParameterDescriptor ())
	local name = pd[2].label:gsub ("^%s+", ""):gsub ("%s+$", "")
	if name == "Mix" or name == "Volume" then level, level_port = n - 1, j end
end
if not level then fail ("no Mix or Volume parameter") end
local control = insert:to_automatable ():automation_control (
	Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, level_port), false)
local start = ARDOUR.LuaAPI.get_plugin_insert_param (insert, level, false)
local list = control:alist ()
list:add (Temporal.timepos_t (0), start, false, true)
list:add (Temporal.timepos_t (SAMPLE_RATE), start, false, true)
list:add (Temporal.timepos_t ((1 + AUTOMATION_SECONDS) * SAMPLE_RATE), 0, false, true)
local t, value = 1 + AUTOMATION_SECONDS, 0
while t < 1 + AUTOMATION_SECONDS + moving do
	t, value = t + SWING_SECONDS, 1 - value
	list:add (Temporal.timepos_t (t * SAMPLE_RATE), value, false, true)
end
control:set_automation_state (ARDOUR.AutoState.Play)
print (string.format ("AUTOMATED %d", level))

Session:save_state ("", false, false, false, false, false)
io.stdout:flush ()
close_session ()
os.exit (0)
