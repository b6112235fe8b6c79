-- Ardour headless (ardour7-lua, its dummy back end playing a sine into every
-- track): a session with a mono (stereo out), a mono (mono out) and a stereo
-- track of the plug-in in each format (VST3 and LV2), and a mono track of
-- each with the plug-in's output lowered; the tracks' output levels are printed, the session is saved,
-- closed and loaded again, and the levels are printed once more.
-- usage: ardour7-lua ardour_session.lua <session folder> <session name>
local folder, name = arg[1], arg[2]

local backend = AudioEngine:set_backend("None (Dummy)", "", "")
assert(backend ~= nil, "no dummy back end")
backend:set_device_name("Sine Wave")
backend:set_sample_rate(48000)
assert(AudioEngine:start(false) == 0, "the engine does not start")

-- The number of the control input (as Ardour counts them) with that label.
local function controlInput(plugin, label)
  for n = 0, plugin:parameter_count() - 1 do
    local index, ok = plugin:nth_parameter(n, false)
    if plugin:parameter_is_control(index) and plugin:parameter_is_input(index)
       and plugin:parameter_label(index) == label then
      return n
    end
  end
  return -1
end

local function addTrack(session, trackName, inputs, outputs, format, outputLevel)
  local track = session:new_audio_track(inputs, outputs, nil, 1, trackName, ARDOUR.PresentationInfo.max_order,
                                        ARDOUR.TrackMode.Normal, true):front()
  assert(track ~= nil, "no track " .. trackName)
  local plugin = ARDOUR.LuaAPI.new_plugin(session, "VDK Sonavel - Corvane", format, "")
  assert(not plugin:isnil(), "no plug-in for " .. trackName)
  assert(track:add_processor_by_index(plugin, 0, nil, true) == 0, "cannot add the plug-in to " .. trackName)
  if outputLevel ~= nil then
    local insert = plugin:to_insert()
    local which = controlInput(insert:plugin(0), "Output")
    assert(which >= 0, "no Output parameter")
    assert(ARDOUR.LuaAPI.set_plugin_insert_param(insert, which, outputLevel), "cannot set Output")
  end
end

local function connectAndMonitor(session)
  for route in session:get_routes():iter() do
    local track = route:to_track()
    if not track:isnil() then
      track:input():disconnect_all(nil)
      for c = 0, track:n_inputs():n_audio() - 1 do
        track:input():audio(c):connect("system:capture_1")
      end
      track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
    end
  end
end

local function printLevels(session, pass)
  ARDOUR.LuaAPI.usleep(3000000)
  for route in session:get_routes():iter() do
    local track = route:to_track()
    if not track:isnil() then
      local meter = track:peak_meter()
      for c = 0, track:n_outputs():n_audio() - 1 do
        print(string.format("LEVEL %s %s %d %.3f", pass, track:name(), c,
                            meter:meter_level(c, ARDOUR.MeterType.MeterPeak)))
      end
    end
  end
end

local session = create_session(folder, name, 48000)
assert(session ~= nil, "no session")
addTrack(session, "mono-vst3", 1, 2, ARDOUR.PluginType.VST3, nil)
addTrack(session, "monoout-vst3", 1, 1, ARDOUR.PluginType.VST3, nil)
addTrack(session, "stereo-vst3", 2, 2, ARDOUR.PluginType.VST3, nil)
addTrack(session, "quiet-vst3", 1, 2, ARDOUR.PluginType.VST3, 0.2)
addTrack(session, "mono-lv2", 1, 2, ARDOUR.PluginType.LV2, nil)
addTrack(session, "monoout-lv2", 1, 1, ARDOUR.PluginType.LV2, nil)
addTrack(session, "stereo-lv2", 2, 2, ARDOUR.PluginType.LV2, nil)
addTrack(session, "quiet-lv2", 1, 2, ARDOUR.PluginType.LV2, 0.2)
connectAndMonitor(session)
printLevels(session, "created")
assert(session:save_state("", false, false, false, false, false) == 0, "cannot save")
close_session()

session = load_session(folder, name)
assert(session ~= nil, "cannot load the session again")
connectAndMonitor(session)
printLevels(session, "reopened")
close_session()
print("DONE")
