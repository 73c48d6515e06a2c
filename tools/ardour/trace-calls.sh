#!/bin/bash
# Runs check_plugin.lua's session step under gdb and lists every call that Ardour
# makes into one of our plug-ins (dispatcher opcodes, canDo strings, parameter and
# process entries) and every call the plug-in makes back into Ardour.
# Called by check-plugin.sh --trace; needs gdb and a plug-in built with its symbol
# table (the default; the breakpoints sit on the frame's own entry functions).
#
#   trace-calls.sh REPO LUASESSION CHECK_PLUGIN_LUA OUTDIR PLUGIN NAME VENDOR ON BYPASS

set -u
repo=$1 luasession=$2 script=$3 out=$4
shift 4
plugin=$1

if ! command -v gdb > /dev/null; then
    echo "INFO: trace skipped: gdb is not installed (apt-get install gdb)"
    exit 0
fi
mkdir -p "$out"
log=$out/trace.log

# The opcode names as the frame declares them, "number name" per line.
opcode_names() {  # enum-name
    awk -v want="$1" '
        $0 ~ "enum " want { inside = 1; next_value = 0; next }
        inside && /^};/ { exit }
        inside && match($0, /^ *[A-Za-z]+/) {
            name = substr($0, RSTART, RLENGTH); gsub(/ /, "", name)
            if (match($0, /= *-?[0-9]+/)) { v = substr($0, RSTART, RLENGTH); gsub(/[= ]/, "", v); next_value = v + 0 }
            print next_value, name; next_value++
        }' "$repo/frame/AEffect.h"
}
opcode_names EffectOpcode > "$out/effect-opcodes"
opcode_names HostOpcode > "$out/host-opcodes"

entry="zelta::(anonymous namespace)::"
cat > "$out/gdb-commands" <<EOF
set pagination off
set confirm off
set breakpoint pending on
set print thread-events off
break VSTPluginMain
commands
silent
printf "TRACE entry VSTPluginMain\n"
continue
end
break '${entry}dispatcherEntry(zelta::AEffect*, int, int, long, void*, float)'
commands
silent
printf "TRACE dispatch %d %d %ld %g\n", (int)\$rsi, (int)\$rdx, (long)\$rcx, \$xmm0.v4_float[0]
if (int)\$rsi == 51
printf "TRACE cando %s\n", (char*)\$r8
end
continue
end
break 'zelta::EffectBase::callHost(int, int, long, void*, float)'
commands
silent
printf "TRACE host %d %d %ld %g\n", (int)\$rsi, (int)\$rdx, (long)\$rcx, \$xmm0.v4_float[0]
continue
end
break '${entry}processReplacingEntry(zelta::AEffect*, float**, float**, int)'
commands
silent
printf "TRACE processReplacing %d %d\n", (int)\$rcx, \$_thread
continue
end
break '${entry}processEntry(zelta::AEffect*, float**, float**, int)'
commands
silent
printf "TRACE process %d %d\n", (int)\$rcx, \$_thread
continue
end
break '${entry}setParameterEntry(zelta::AEffect*, int, float)'
commands
silent
printf "TRACE setParameter %d %g\n", (int)\$rsi, \$xmm0.v4_float[0]
continue
end
break '${entry}getParameterEntry(zelta::AEffect*, int)'
commands
silent
printf "TRACE getParameter %d\n", (int)\$rsi
continue
end
run
EOF

echo "INFO: ---- trace of $(basename "$plugin") under gdb (raw log: $log)"
gdb -batch -x "$out/gdb-commands" --args "$luasession" "$script" build "$out/session" "$@" > "$log" 2>&1
if ! grep -q '^TRACE dispatch' "$log"; then
    echo "INFO: trace found no call into the plug-in (stripped library or gdb failed); see $log"
    exit 0
fi

awk -v eff="$out/effect-opcodes" -v hst="$out/host-opcodes" '
    BEGIN {
        while ((getline line < eff) > 0) { split(line, f, " "); effname[f[1]] = f[2] }
        while ((getline line < hst) > 0) { split(line, f, " "); hostname[f[1]] = f[2] }
    }
    $1 != "TRACE" { next }
    $2 == "entry" { entries = entries " " $3 }
    $2 == "dispatch" { if (!($3 in d)) dorder[++nd] = $3; d[$3]++ }
    $2 == "cando" { s = $0; sub(/^TRACE cando /, "", s); if (!(s in c)) corder[++nc] = s; c[s]++ }
    $2 == "host" { if (!($3 in h)) horder[++nh] = $3; h[$3]++ }
    $2 == "processReplacing" || $2 == "process" {
        k = $2; n[k]++; frames[k "," $3]++; threads[k "," $4]++
    }
    $2 == "setParameter" { sp++; spi[$3]++ }
    $2 == "getParameter" { gp++; gpi[$3]++ }
    END {
        # gdb cannot tell the plain "main" export from the main of Ardour itself
        print "INFO: trace: entry point Ardour called:" (entries == "" ? " not VSTPluginMain (so the plain main export)" : entries)
        print "INFO: trace: Ardour -> plug-in dispatcher, in order of first use (opcode x calls):"
        for (i = 1; i <= nd; i++) { o = dorder[i]; printf "INFO:   %s (%d) x %d\n", (o in effname ? effname[o] : "?"), o, d[o] }
        line = ""; for (i = 1; i <= nc; i++) line = line sprintf(" \"%s\"", corder[i])
        print "INFO: trace: canDo strings Ardour asked:" (nc ? line : " none")
        print "INFO: trace: plug-in -> Ardour callback after construction (opcode x calls):" (nh ? "" : " none")
        for (i = 1; i <= nh; i++) { o = horder[i]; printf "INFO:   %s (%d) x %d\n", (o in hostname ? hostname[o] : "?"), o, h[o] }
        for (k in n) {
            line = ""; for (fk in frames) { split(fk, p, ","); if (p[1] == k) line = line sprintf(" %d frames x %d;", p[2], frames[fk]) }
            tl = ""; for (tk in threads) { split(tk, p, ","); if (p[1] == k) tl = tl sprintf(" gdb thread %d x %d;", p[2], threads[tk]) }
            printf "INFO: trace: %s calls: %d (%s ) from (%s )\n", k, n[k], line, tl
        }
        if (!("process" in n)) print "INFO: trace: process (accumulating) calls: 0"
        line = ""; for (i in spi) line = line sprintf(" #%d x %d;", i, spi[i])
        printf "INFO: trace: setParameter calls: %d (%s )\n", sp, line
        line = ""; for (i in gpi) line = line sprintf(" #%d x %d;", i, gpi[i])
        printf "INFO: trace: getParameter calls: %d (%s )\n", gp, line
        printf "INFO: trace: Ardour asked for display texts (effGetParamDisplay): %s\n", (7 in d) ? d[7] " times" : "never"
        printf "INFO: trace: Ardour asked for labels (effGetParamLabel): %s\n", (6 in d) ? d[6] " times" : "never"
    }' "$log"
grep -e '^PASS' -e '^FAIL' "$log" | grep -q '^FAIL' && echo "INFO: the traced run reported failures; see $log"
exit 0
