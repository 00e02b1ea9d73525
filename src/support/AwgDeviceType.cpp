#include "support/AwgDeviceType.hpp"

namespace velora {

std::string awgDeviceTypeToString(AwgDeviceType kind)
{
    switch (kind) {
    case AwgDeviceType::MELKA: return "MELKA";
    case AwgDeviceType::VESKA: return "VESKA";
    case AwgDeviceType::MELKD: return "MELKD";
    case AwgDeviceType::LUNDEA: return "LUNDEA";
    case AwgDeviceType::LUNDEB: return "LUNDEB";
    case AwgDeviceType::LUNDEC_SG: return "LUNDEC (SG)";
    default: return "";
    }
}

}  // namespace velora
