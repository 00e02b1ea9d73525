#pragma once

#include "support/Clonable.hpp"
#include "support/DeviceFamily.hpp"
#include "support/DeviceOption.hpp"
#include "support/DeviceTypeCode.hpp"

#include <memory>
#include <string>
#include <vector>

namespace velora {

// What a device type is made of.
struct DeviceTypeData {
    DeviceOptions options;
    DeviceFamily family = DeviceFamily::NONE;
    DeviceTypeCode type = DeviceTypeCode::NONE;
};

// Code and family from the type name; the options parsed in order (throwing
// what toDeviceOption throws) unless the type is NONE, whose options are not
// looked at. The first option of a canonical name keeps its entry.
DeviceTypeData makeDeviceTypeData(const std::string& typeName, const std::vector<std::string>& optionNames);

namespace detail {

class DeviceTypeImpl : public utils::Clonable<DeviceTypeImpl> {
public:
    explicit DeviceTypeImpl(DeviceTypeData data);

    std::unique_ptr<DeviceTypeImpl> clone() const override;

    DeviceTypeCode type;
    DeviceFamily family;
    DeviceOptions options;
};

// The implementation built from a type name and a list of option names.
class GenericDeviceType : public DeviceTypeImpl {
public:
    GenericDeviceType(const std::string& typeName, const std::vector<std::string>& optionNames);
};

}  // namespace detail

// The target instrument: type code, family and installed options.
class DeviceType {
public:
    // Throws velora::Exception for an empty or unknown option name (unless
    // the type is none).
    DeviceType(const std::string& typeName, const std::string& optionsText);

    // Copies clone the implementation. There are no moves, so no DeviceType
    // is ever left without one.
    DeviceType(const DeviceType& other);
    DeviceType& operator=(const DeviceType& other);
    ~DeviceType() = default;

    DeviceTypeCode type() const;
    // Whether the family shares a bit with the mask; for type NONE, whether
    // the mask is 0.
    bool isFamily(int familyMask) const;
    bool hasOption(DeviceOption option) const;

    DeviceFamily family() const;
    const DeviceOptions& options() const;

private:
    std::unique_ptr<detail::DeviceTypeImpl> impl_;
};

}  // namespace velora
