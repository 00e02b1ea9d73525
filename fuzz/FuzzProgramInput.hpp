#pragma once

// An input of the program targets: the first byte picks the device form
// (FuzzDeviceChoice.hpp), the rest is the program text, compiled through the
// compile entry as compile_ordo does. Every failure must arrive as an
// exception of a standard type, which the Python binding maps; anything else
// (a crash, a sanitizer report, a hang or an exception of no standard type)
// is a finding.

#include "FuzzDeviceChoice.hpp"

#include "driver/CompileOrdo.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <string>
#include <string_view>

namespace velora::fuzz {

class ProgramInputCompiler {
public:
    // `commonMembers`: the JSON members every compile gets besides the
    // form's own (see confinedSettingMembers).
    explicit ProgramInputCompiler(std::string_view commonMembers)
    {
        for (std::size_t i = 0; i < std::size(kDeviceForms); ++i) {
            settings_[i] = deviceSettings(kDeviceForms[i], commonMembers);
        }
    }

    void compile(const uint8_t* data, std::size_t size) const
    {
        if (size == 0) {
            return;
        }
        const std::size_t form = deviceFormIndex(data[0]);
        const DeviceForm& device = kDeviceForms[form];
        const std::string_view code(reinterpret_cast<const char*>(data + 1), size - 1);
        try {
            compileOrdo(code, std::string(device.devtype), std::string(device.options), device.index,
                        settings_[form]);
        } catch (const std::exception&) {
            // Reaches Python as an exception of its own kind.
        } catch (...) {
            // Would reach Python only as "Caught an unknown exception!".
            std::abort();
        }
    }

private:
    std::array<std::string, std::size(kDeviceForms)> settings_;
};

}  // namespace velora::fuzz
