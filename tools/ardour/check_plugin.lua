-- Headless check of one Zeltavox plug-in inside Ardour 7, run by ardour7-lua.
-- tools/ardour/check-plugin.sh prepares the plug-in folder, runs Ardour's own
-- VST scanner and calls this script twice per plug-in:
--
--   ardour7-lua check_plugin.lua build  SESSION_DIR PLUGIN_PATH NAME VENDOR ON_VALUE BYPASS_VALUE
--   ardour7-lua check_plugin.lua reload SESSION_DIR PLUGIN_PATH NAME VENDOR ON_VALUE BYPASS_VALUE
--
-- "build" creates the session, inserts the plug-in on a stereo track holding a
-- generated noise region, lists the parameters and the programs Ardour offers
-- as presets, loads one of them through Ardour, sets the level parameter,
-- bounces the track through the plug-in with the effect on and bypassed, and
-- saves the session.
-- "reload" opens the saved session in a fresh process, checks that Ardour
-- restored the parameter values into the plug-in, and exports the master bus
-- to float WAV files (effect on, then bypassed) as Session > Export would.
-- Ardour 7.3's headless export sometimes crashes while it tears down its
-- export graph (it does so with no plug-in in the session at all), so
-- check-plugin.sh repeats "reload" when the process dies from a signal.
--
-- Every result is one line starting with PASS, FAIL or INFO; the last line is
-- "RESULT: n failed". The process exits with status 1 when anything failed.

io.stdout:setvbuf ("line")

local mode, session_dir, plugin_path, expect_name, expect_vendor, on_text, bypass_text = table.unpack (arg)
if not (mode and session_dir and plugin_path and expect_name and expect_vendor and on_text and bypass_text) then
	print ("usage: ardour7-lua check_plugin.lua build|reload SESSION_DIR PLUGIN_PATH NAME VENDOR ON_VALUE BYPASS_VALUE")
	os.exit (2)
end

local SESSION_NAME  = "zelta-check"
local SAMPLE_RATE   = 48000
local RENDER_FRAMES = 2 * SAMPLE_RATE      -- two seconds of audio
local LEVEL_VALUE   = 0.5                  -- what the check sets the Mix/Volume parameter to
local NOISE_LEVEL   = -18                  -- dBFS of the generated dry signal
local SILENCE_RMS   = 1e-4                 -- below this a render counts as silent
local CHANGED_DIFF  = 1e-3                 -- a processed render must differ by more than this
local BYPASS_DIFF   = 1e-6                 -- a bypassed render may differ by at most this
local EXPORT_DIFF   = 1e-4                 -- export vs bounce: panner/fader at unity, float file
local EXPORT_PRESET = "7a2b0c1e-5f0d-4c39-9c4e-6c5a7d2f9e11"  -- id in check-plugin.sh's preset file

-- The programs each effect offers (its effGetNumPrograms count of names, in
-- program order) as Ardour names them, and one of them to load through Ardour
-- with the parameter values it must then show (index, name, value).
-- Ardour names a VST 2 program by effGetProgramNameIndexed only; the sweeper
-- does not answer that opcode (its one program, "Basic Sweeper", is only
-- reachable through effGetProgramName), so Ardour falls back to "Preset 0"
-- and lists that without the "N - " numbering it puts before names it got
-- from the plug-in (`listed` gives the plug-in list's labels where they are
-- not that numbering of `names`).
-- Selecting the sweeper's program leaves its values alone: they stay at the
-- defaults the plug-in starts with.
local USER_PRESET = "User Preset"
local PROGRAMS = {
	["Zelta Phaser"] = {
		names = { "Basic Phaser", "Medium Phaser", "Xtreme Phaser",
		          USER_PRESET, USER_PRESET, USER_PRESET, USER_PRESET, USER_PRESET, USER_PRESET, USER_PRESET },
		load = "Xtreme Phaser",
		values = { { 3, "Color", 1.0 }, { 2, "Feedback", 0.9 } },
	},
	["Zelta Sweeper"] = {
		names = { "Preset 0" },
		listed = { "Preset 0" },
		load = "Preset 0",
		values = { { 0, "LFO Speed", 0.65 }, { 1, "Depth", 0.8 }, { 2, "Frequency", 0.3 }, { 3, "Mix", 0.7 }, { 4, "Power", 0 } },
	},
}
-- The LV2 builds: Varnix's programs are presets of the bundle, which Ardour
-- lists under their plain names in alphabetical order (any_order); the
-- sweeper's single program is not one.
local LV2_PROGRAMS = {
	["Zelta Phaser"] = {
		names = PROGRAMS["Zelta Phaser"].names,
		listed = PROGRAMS["Zelta Phaser"].names,
		any_order = true,
		load = "Xtreme Phaser",
		values = PROGRAMS["Zelta Phaser"].values,
	},
	["Zelta Sweeper"] = { names = {}, listed = {} },
	["Zelta Tremolo"] = { names = {}, listed = {} },
}
local IS_LV2 = plugin_path:match ("^urn:") ~= nil
if IS_LV2 then PROGRAMS = LV2_PROGRAMS end
local VALUE_TOLERANCE = 1e-6               -- a float parameter read back through Ardour's double control

local on_value     = tonumber (on_text)
local bypass_value = tonumber (bypass_text)
local failures     = 0

local function pass (fmt, ...) print ("PASS: " .. string.format (fmt, ...)) end
local function info (fmt, ...) print ("INFO: " .. string.format (fmt, ...)) end
local function fail (fmt, ...)
	failures = failures + 1
	print ("FAIL: " .. string.format (fmt, ...))
end
local function check (ok, fmt, ...)
	if ok then pass (fmt, ...) else fail (fmt, ...) end
	return ok
end

local function finish ()
	print (string.format ("RESULT: %d failed", failures))
	io.stdout:flush ()
	if Session then close_session () end
	os.exit (failures == 0 and 0 or 1)
end

-- the four characters of a unique id, first character in the most significant byte
local function four_chars (id)
	local n = tonumber (id)
	if not n or n < 0 or n > 0xffffffff then return "?" end
	local out = ""
	for shift = 24, 0, -8 do
		local b = (n >> shift) & 0xff
		out = out .. ((b >= 32 and b < 127) and string.char (b) or "?")
	end
	return out
end

local function trim (s) return (s:gsub ("^%s+", ""):gsub ("%s+$", "")) end
local function quoted (s) return "\"" .. s .. "\"" end

---------------------------------------------------------------------------
-- Audio helpers: read a Readable (region or file) into Lua tables per channel

local CHUNK = 8192

local function read_channels (readable, frames)
	-- room for CHUNK floats even if the size were counted in bytes
	local shm = ARDOUR.DSP.DspShm (CHUNK * 4)
	local buf = shm:to_float (0)
	local out = {}
	for c = 0, readable:n_channels () - 1 do
		local samples = {}
		local pos = 0
		while pos < frames do
			local n = math.min (CHUNK, frames - pos)
			local got = readable:read (buf, pos, n, c)
			local a = buf:array ()
			for i = 1, n do samples[pos + i] = (i <= got) and a[i] or 0 end
			pos = pos + n
		end
		out[#out + 1] = samples
	end
	return out
end

-- rms, peak, whether every sample is finite, per channel list
local function measure (channels)
	local sum, n, peak, finite = 0, 0, 0, true
	for _, ch in ipairs (channels) do
		for _, v in ipairs (ch) do
			if v ~= v or v == math.huge or v == -math.huge then finite = false
			else
				sum = sum + v * v
				if math.abs (v) > peak then peak = math.abs (v) end
			end
			n = n + 1
		end
	end
	return (n > 0) and math.sqrt (sum / n) or 0, peak, finite
end

local function max_difference (a, b)
	if #a ~= #b then return math.huge end
	local d = 0
	for c = 1, #a do
		if #a[c] ~= #b[c] then return math.huge end
		for i = 1, #a[c] do
			local x = math.abs (a[c][i] - b[c][i])
			if x ~= x then return math.huge end
			if x > d then d = x end
		end
	end
	return d
end

---------------------------------------------------------------------------
-- Engine and session

local function start_engine ()
	-- The dummy backend is what Ardour offers as "None (Dummy)"; it needs no sound card.
	local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
	if not backend then fail ("Ardour has no dummy audio backend"); finish () end
	AudioEngine:set_sample_rate (SAMPLE_RATE)
	if AudioEngine:start () ~= 0 then fail ("the dummy audio engine did not start"); finish () end
	info ("audio engine: %s backend at %d Hz", AudioEngine:current_backend_name (), SAMPLE_RATE)
end

-- Bounce the track's playlist through its processors up to the plug-in
-- (with or without it) into a new region and read that region back.
-- Also answers how long the bounce itself took, in milliseconds.
local function render (track, proc, include_plugin, name)
	local t0 = ARDOUR.LuaAPI.monotonic_time ()
	local region = track:bounce_range (0, RENDER_FRAMES, ARDOUR.InterThreadInfo (), proc, include_plugin, name)
	local ms = (ARDOUR.LuaAPI.monotonic_time () - t0) / 1000
	if region:isnil () then fail ("Ardour could not bounce track %s (%s)", track:name (), name); finish () end
	return read_channels (region:to_audioregion ():to_readable (), RENDER_FRAMES), ms
end

-- The list new_audio_track returns owns the track only as long as the list
-- lives; look the track up again so Lua holds its own reference.
local function new_stereo_track (name)
	local list = Session:new_audio_track (2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	if list:size () ~= 1 then fail ("could not create stereo audio track %s", name); finish () end
	list = nil
	local route = Session:route_by_name (name)
	if route:isnil () then fail ("track %s vanished", name); finish () end
	return route:to_track ()
end

-- Ardour numbers an LV2 plug-in's parameters by port, audio ports included;
-- a VST 2 plug-in's are all controls, so there port and control number agree.
local function is_control (plugin, j)
	return plugin:parameter_is_control (j) and plugin:parameter_is_input (j)
end

-- the port of the n-th control (counted from 0)
local function port_of (plugin, n)
	for j = 0, plugin:parameter_count () - 1 do
		if is_control (plugin, j) then
			if n == 0 then return j end
			n = n - 1
		end
	end
	return -1
end

local function find_parameter (plugin, wanted)
	for j = 0, plugin:parameter_count () - 1 do
		if not is_control (plugin, j) then goto next end
		local _, pd = plugin:get_parameter_descriptor (j, ARDOUR.ParameterDescriptor ())
		for _, w in ipairs (wanted) do
			if trim (pd[2].label) == w then return j, pd[2].label end
		end
		::next::
	end
	return nil
end

local function control_of (insert, index)
	return insert:to_automatable ():automation_control (
		Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, index), false)
end

-- the value as the plug-in itself reports it (its getParameter) of the
-- parameter at a port; Ardour's Lua API asks for the control's number
local function plugin_value (insert, port)
	local plugin, n = insert:plugin (0), 0
	for j = 0, port - 1 do
		if is_control (plugin, j) then n = n + 1 end
	end
	return (ARDOUR.LuaAPI.get_plugin_insert_param (insert, n, false))
end

local function set_control (insert, index, value)
	control_of (insert, index):set_value (value, PBD.GroupControlDisposition.NoGroup)
end

local function list_parameters (plugin, insert)
	info ("%d parameters as Ardour shows them (names verbatim between quotes):", plugin:parameter_count ())
	for j = 0, plugin:parameter_count () - 1 do
		if not is_control (plugin, j) then goto next end
		local _, pd = plugin:get_parameter_descriptor (j, ARDOUR.ParameterDescriptor ())
		local d = pd[2]
		local ctl = control_of (insert, j)
		info ("  #%d %-14s value %.6f  default %.6f  range %g..%g  %s  automatable=%s",
			j, quoted (d.label), ctl:get_value (), d.normal, d.lower, d.upper,
			d.toggled and "switch" or "continuous", tostring (not ctl:isnil ()))
		::next::
	end
	-- Ardour's Lua bindings give no display text of a value; the text a user
	-- sees next to a slider comes from Ardour's generic plug-in window.
	info ("display texts are not reachable through Ardour's Lua API (see README: --trace shows whether Ardour asks the plug-in)")
end

-- Ardour offers a VST 2 plug-in's programs as its factory presets: the plug-in
-- list numbers them ("2 - Xtreme Phaser", PluginInfo:get_presets), the inserted
-- plug-in knows them by the plain name (Plugin:preset_by_uri / preset_by_label),
-- and loading one selects that program in the plug-in.
local function check_programs (entry, plugin, insert)
	local expected = PROGRAMS[expect_name]
	local listed = {}
	for p in entry:get_presets (false):iter () do listed[#listed + 1] = p end
	info ("%d presets in Ardour's plug-in list for %s:", #listed, quoted (entry.name))
	local names = {}
	for i, p in ipairs (listed) do
		local own = plugin:preset_by_uri (p.uri)
		names[i] = (own and own.valid) and own.label or "?"
		info ("  %-22s uri %s, %s, inserted plug-in calls it %s", quoted (p.label), p.uri,
			p.user and "user preset" or "factory preset", quoted (names[i]))
	end
	if not expected then
		info ("no expected programs for %s: preset checks skipped", quoted (expect_name))
		return
	end

	if expected.any_order then
		-- both lists by name, and the listed labels as the names
		local function sorted (t) local c = { table.unpack (t) }; table.sort (c); return c end
		local want, got, labels = sorted (expected.names), sorted (names), {}
		for i, p in ipairs (listed) do labels[i] = p.label end
		labels = sorted (labels)
		local same = #got == #want
		for i = 1, #want do
			if got[i] ~= want[i] or labels[i] ~= want[i] then same = false end
		end
		for _, p in ipairs (listed) do if p.user then same = false end end
		check (same, "Ardour lists the %d programs as factory presets under their names", #want)
		goto load
	end
	do
	local same = #names == #expected.names
	for i, want in ipairs (expected.names) do
		local label = expected.listed and expected.listed[i] or string.format ("%d - %s", i - 1, want)
		if names[i] ~= want or listed[i].user or listed[i].label ~= label then same = false end
	end
	local wanted = {}
	for i, n in ipairs (expected.names) do wanted[i] = quoted (n) end
	check (same, "Ardour lists the %d programs as factory presets, in order: %s", #expected.names,
		table.concat (wanted, ", "))
	end
	::load::

	if not expected.load then return end
	local preset = plugin:preset_by_label (expected.load)
	if not (preset and preset.valid) then fail ("Ardour has no preset called %s", quoted (expected.load)); return end
	local loaded = plugin:load_preset (preset)
	local last = plugin:last_preset ()
	check (loaded and last.valid and last.uri == preset.uri,
		"Ardour loaded preset %s (%s); it now names %s as the plug-in's current preset",
		quoted (expected.load), preset.uri, quoted (last.valid and last.label or ""))
	for _, v in ipairs (expected.values) do
		local n, name, want = table.unpack (v)
		local index = port_of (plugin, n)
		local _, pd = plugin:get_parameter_descriptor (index, ARDOUR.ParameterDescriptor ())
		local got_ctl, got_plugin = control_of (insert, index):get_value (), plugin_value (insert, index)
		check (trim (pd[2].label) == name and math.abs (got_ctl - want) < VALUE_TOLERANCE
			and math.abs (got_plugin - want) < VALUE_TOLERANCE,
			"after the preset %s (#%d) reads %.6f from Ardour's control and %.6f from the plug-in (expected %g)",
			quoted (pd[2].label), index, got_ctl, got_plugin, want)
	end
end

-- A VST 2 plug-in is known by its file, an LV2 plug-in by its URI.
local function find_discovered (path)
	local found = nil
	for p in ARDOUR.LuaAPI.list_plugins ():iter () do
		if p.path == path or (IS_LV2 and p.unique_id == path) then found = p end
	end
	return found
end

local function insert_plugin (track, info_entry)
	local proc = ARDOUR.LuaAPI.new_plugin (Session, info_entry.name, info_entry.type, "")
	if proc:isnil () then return nil end
	if track:add_processor_by_index (proc, 0, nil, true) ~= 0 then return nil end
	return proc
end

local function first_plugin (track)
	local proc = track:nth_plugin (0)
	if proc:isnil () then return nil end
	return proc
end

local function export_master (tag)
	-- one folder per export, so the file Ardour names is the only WAV in it
	local folder = ARDOUR.LuaAPI.build_filename (ARDOUR.LuaAPI.build_filename (Session:path (), "export"), tag)
	local e = Session:simple_export ()
	e:set_folder (folder)
	e:set_name (tag)
	e:set_range (0, RENDER_FRAMES)
	-- user export preset written by check-plugin.sh: 32-bit float WAV, no dither, no normalising
	if not e:set_preset (EXPORT_PRESET) then
		fail ("Ardour did not accept the float WAV export preset"); return nil
	end
	if not e:check_outputs () then fail ("Ardour's export has no master outputs to export"); return nil end
	if not e:run_export () then fail ("Ardour's export of %s failed", tag); return nil end
	local listing = io.popen ("ls -1 '" .. folder .. "'/*.wav 2>/dev/null")
	local file = listing:read ("l")
	listing:close ()
	if not file then fail ("Ardour's export wrote no WAV file into %s", folder); return nil end
	return file
end

local function read_file (path)
	local rl = ARDOUR.Readable.load (Session, path)
	local channels = {}
	for r in rl:iter () do
		local ch = read_channels (r, RENDER_FRAMES)
		for _, c in ipairs (ch) do channels[#channels + 1] = c end
	end
	return channels
end

---------------------------------------------------------------------------
-- Mode "build"

local function build ()
	local s = create_session (session_dir, SESSION_NAME, SAMPLE_RATE)
	if not s then fail ("could not create a session in %s", session_dir); finish () end
	pass ("created session %s", Session:path ())

	-- 1. discovery: the scanner's result as Ardour's plug-in manager holds it
	local entry = find_discovered (plugin_path)
	if not entry then
		fail ("Ardour did not discover %s", plugin_path)
		finish ()
	end
	check (entry.name == expect_name and entry.creator == expect_vendor,
		"Ardour discovered %s as %s by %s (expected %s by %s; type %s, unique id %s = '%s', category %s)",
		plugin_path, quoted (entry.name), quoted (entry.creator), quoted (expect_name), quoted (expect_vendor),
		ARDOUR.PluginType.name (entry.type), entry.unique_id, four_chars (entry.unique_id), entry.category)
	check (entry.n_inputs:n_audio () == 2 and entry.n_outputs:n_audio () == 2,
		"Ardour reports %d audio inputs and %d audio outputs", entry.n_inputs:n_audio (), entry.n_outputs:n_audio ())

	-- 2. the dry signal: Ardour's own noise generator bounced into a stereo region
	local source = new_stereo_track ("Source")
	local noise = ARDOUR.LuaAPI.new_luaproc (Session, "ACE Noise")
	if noise:isnil () or source:add_processor_by_index (noise, 0, nil, true) ~= 0 then
		fail ("could not add Ardour's ACE Noise generator"); finish ()
	end
	ARDOUR.LuaAPI.set_processor_param (noise, 0, NOISE_LEVEL)
	local dry_region = source:bounce_range (0, RENDER_FRAMES, ARDOUR.InterThreadInfo (), noise, true, "dry")
	if dry_region:isnil () then fail ("could not bounce the generated dry signal"); finish () end
	-- the generator has done its job; keep it out of every later render
	source:remove_processor (noise, nil, true)
	source:set_active (false, nil)

	-- 3. a stereo audio track holding the dry region, the plug-in inserted pre-fader
	local track = new_stereo_track ("Effect")
	local region = ARDOUR.RegionFactory.clone_region (dry_region, true, false)
	-- Ardour gives a new region short fades; without them the whole region is the dry signal
	region:to_audioregion ():set_fade_in_active (false)
	region:to_audioregion ():set_fade_out_active (false)
	track:playlist ():add_region (region, Temporal.timepos_t (0), 1, false)
	local proc = insert_plugin (track, entry)
	if not proc then fail ("Ardour could not insert %s on a stereo track", expect_name); finish () end
	local insert = proc:to_insert ()
	local plugin = insert:plugin (0)
	check (plugin:name () == expect_name and plugin:maker () == expect_vendor,
		"inserted %s by %s on stereo track \"Effect\" (%d instance, %d in / %d out)",
		quoted (plugin:name ()), quoted (plugin:maker ()), insert:get_count (),
		insert:natural_input_streams ():n_audio (), insert:natural_output_streams ():n_audio ())

	-- the reference: what the track feeds into the plug-in. A new track ramps
	-- its trim gain up from silence during its first run, so that first
	-- render only warms the track up.
	render (track, proc, false, "warm-up")
	local dry = render (track, proc, false, "input")
	local dry_rms, dry_peak = measure (dry)
	info ("dry signal at the plug-in's input: %d channels x %d frames of white noise, rms %.4f, peak %.4f",
		#dry, RENDER_FRAMES, dry_rms, dry_peak)

	-- 4. parameters
	list_parameters (plugin, insert)
	check_programs (entry, plugin, insert)
	local level, level_name = find_parameter (plugin, { "Mix", "Volume" })
	local power, power_name = find_parameter (plugin, { "Power" })
	if not level or not power then
		fail ("no Mix/Volume or Power parameter among the plug-in's parameters"); finish ()
	end
	check (math.abs (plugin_value (insert, power) - on_value) < 1e-6,
		"%s starts at %g (effect on)", quoted (power_name), plugin_value (insert, power))
	set_control (insert, level, LEVEL_VALUE)
	local back_ctl, back_plugin = control_of (insert, level):get_value (), plugin_value (insert, level)
	check (math.abs (back_ctl - LEVEL_VALUE) < 1e-6 and math.abs (back_plugin - LEVEL_VALUE) < 1e-6,
		"set %s to %g, read back %.6f from Ardour's control and %.6f from the plug-in",
		quoted (level_name), LEVEL_VALUE, back_ctl, back_plugin)

	-- 5. render through the plug-in (Ardour's bounce runs the track's processors offline)
	local wet, ms = render (track, proc, true, "wet")
	info ("Ardour bounced %d frames through the plug-in in %.1f ms", RENDER_FRAMES, ms)
	local wet_rms, wet_peak, wet_finite = measure (wet)
	local wet_diff = max_difference (dry, wet)
	check (wet_finite and #wet == 2, "processed render: %d channels, all samples finite", #wet)
	check (wet_rms > SILENCE_RMS, "processed render is not silent (rms %.4f, peak %.4f)", wet_rms, wet_peak)
	check (wet_diff > CHANGED_DIFF, "processed render differs from the dry signal (max difference %.4f)", wet_diff)

	-- 6. bypass through the plug-in's own Power parameter
	set_control (insert, power, bypass_value)
	local byp = render (track, proc, true, "bypassed")
	local byp_diff = max_difference (dry, byp)
	check (byp_diff <= BYPASS_DIFF, "with %s = %g the render equals the dry signal (max difference %.3g)",
		quoted (power_name), bypass_value, byp_diff)
	set_control (insert, power, on_value)

	Session:save_state ("", false, false, false, false, false)
	pass ("saved session with %s = %g", quoted (level_name), LEVEL_VALUE)
end

---------------------------------------------------------------------------
-- Mode "reload"

local function reload ()
	local s = load_session (session_dir, SESSION_NAME)
	if not s then fail ("could not load the saved session %s", session_dir); finish () end
	local track = Session:route_by_name ("Effect")
	local proc = (not track:isnil ()) and first_plugin (track) or nil
	if not proc then fail ("the reloaded session has no plug-in on track \"Effect\""); finish () end
	local insert = proc:to_insert ()
	local plugin = insert:plugin (0)
	check (plugin:name () == expect_name, "reloaded session holds %s", quoted (plugin:name ()))
	local level, level_name = find_parameter (plugin, { "Mix", "Volume" })
	local power, power_name = find_parameter (plugin, { "Power" })
	check (level and math.abs (plugin_value (insert, level) - LEVEL_VALUE) < 1e-6,
		"Ardour restored %s = %.6f into the plug-in", quoted (level_name or "?"), level and plugin_value (insert, level) or -1)
	check (power and math.abs (plugin_value (insert, power) - on_value) < 1e-6,
		"Ardour restored %s = %g into the plug-in", quoted (power_name or "?"), power and plugin_value (insert, power) or -1)

	-- the reference again: what the reloaded track feeds into the plug-in
	render (track:to_track (), proc, false, "warm-up-reloaded")
	local dry = render (track:to_track (), proc, false, "input-reloaded")

	-- export the master bus like a user would (Session > Export)
	local exported = export_master ("effect-on")
	if exported then
		local ex = read_file (exported)
		local ex_rms, ex_peak, ex_finite = measure (ex)
		local ex_diff = max_difference (dry, ex)
		check (#ex == 2 and ex_finite and ex_rms > SILENCE_RMS and ex_diff > CHANGED_DIFF,
			"exported master bus %s: %d channels, rms %.4f, peak %.4f, differs from the dry signal by up to %.4f",
			exported, #ex, ex_rms, ex_peak, ex_diff)
	end

	-- and bypassed: the master bus must then carry the dry signal
	set_control (insert, power, bypass_value)
	exported = export_master ("bypassed")
	if exported then
		local ex = read_file (exported)
		local diff = max_difference (dry, ex)
		check (diff <= EXPORT_DIFF, "exported master bus with %s = %g equals the dry signal (max difference %.3g)",
			quoted (power_name), bypass_value, diff)
	end
end

---------------------------------------------------------------------------

start_engine ()
if mode == "build" then build ()
elseif mode == "reload" then reload ()
else fail ("unknown mode %s", mode) end
finish ()
