/*
 * Builds a DeviceType from a type name and an options text. The text is split into names, and
 * makeDeviceTypeData resolves the code, family and options. GenericDeviceType stores the result in
 * a DeviceTypeImpl that DeviceType owns through a unique pointer. Copying a DeviceType clones that
 * implementation, so copies never share option sets.
 */
#include "support/DeviceType.hpp"

#include <utility>

namespace velora {

DeviceTypeData makeDeviceTypeData(const std::string& typeName, const std::vector<std::string>& optionNames)
{
    DeviceTypeData data;
    data.type = toDeviceTypeCode(typeName);
    data.family = deviceFamilyOf(typeName);
    // Set before any name is added, since makeNamedOption picks the canonical spelling by family.
    data.options.family = data.family;
    // Type NONE returns here with empty options, so its option names are never parsed and cannot
    // throw.
    if (data.type == DeviceTypeCode::NONE) {
        return data;
    }
    for (const std::string& name : optionNames) {
        const DeviceOption option = toDeviceOption(name);
        data.options.set.insert(option);
        // std::map::insert keeps an existing key: in the TORVA family "PARO" and "PAROK" both name
        // "PAROK", so one entry remains.
        data.options.names.insert(makeNamedOption(option, data.family));
    }
    return data;
}

namespace detail {

DeviceTypeImpl::DeviceTypeImpl(DeviceTypeData data)
    : type(data.type), family(data.family), options(std::move(data.options))
{
}

std::unique_ptr<DeviceTypeImpl> DeviceTypeImpl::clone() const
{
    return std::make_unique<DeviceTypeImpl>(DeviceTypeData{options, family, type});
}

GenericDeviceType::GenericDeviceType(const std::string& typeName, const std::vector<std::string>& optionNames)
    : DeviceTypeImpl(makeDeviceTypeData(typeName, optionNames))
{
}

}  // namespace detail

DeviceType::DeviceType(const std::string& typeName, const std::string& optionsText)
    : impl_(std::make_unique<detail::GenericDeviceType>(typeName, splitDeviceOptions(optionsText)))
{
}

DeviceType::DeviceType(const DeviceType& other) : impl_(other.impl_->clone()) {}

DeviceType& DeviceType::operator=(const DeviceType& other)
{
    if (this != &other) {
        impl_ = other.impl_->clone();
    }
    return *this;
}

DeviceTypeCode DeviceType::type() const { return impl_->type; }

bool DeviceType::isFamily(int familyMask) const
{
    // A NONE device matches only the empty mask: isFamily(0) is true and any other mask is false,
    // while any other type fails on mask 0.
    if (impl_->type == DeviceTypeCode::NONE) {
        return familyMask == 0;
    }
    return (familyMask & static_cast<int32_t>(impl_->family)) != 0;
}

bool DeviceType::hasOption(DeviceOption option) const { return impl_->options.set.contains(option); }

DeviceFamily DeviceType::family() const { return impl_->family; }

const DeviceOptions& DeviceType::options() const { return impl_->options; }

}  // namespace velora
