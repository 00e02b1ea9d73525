#pragma once

#include "wavetable/WavetableManager.hpp"

#include <boost/json/value.hpp>

namespace velora {

struct DeviceConstants;

// The JSON form of the planning wave table's waves, written to a file or read
// back when the configuration asks for it. Objects list their keys in a fixed
// order; readers throw the JSON library's errors for missing keys and values
// of the wrong kind.

boost::json::value toJson(const Signal& signal);
boost::json::value toJson(const Waveform& wave);
boost::json::value toJson(const WavetableManager<WaveformIR>& waves);

Signal signalFromJson(const boost::json::value& json);
// A plain wave record with the given constants; a non-empty "fileName" gets a
// fresh file record, so the file is read and hashed again.
Waveform waveformFromJson(const boost::json::value& json, const DeviceConstants& constants);
// The list with its counters; each wave becomes a WaveformIR with its planner
// flags clear and the constants' alignment.
WavetableManager<WaveformIR> waveListFromJson(const boost::json::value& json, const DeviceConstants& constants);

}  // namespace velora
