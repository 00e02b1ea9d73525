#include "frontend/ValueConversions.hpp"

#include "frontend/ValueException.hpp"

#include <boost/numeric/conversion/converter_policies.hpp>

#include <stdexcept>

namespace velora {

namespace {

template <typename Conversion>
auto converted(Conversion conversion) -> std::optional<decltype(conversion())>
{
    // Only the exceptions a conversion reports are caught; bad_numeric_cast is the base of the
    // overflow errors truncateToInt32 throws. Others, such as bad_alloc, still propagate.
    try {
        return conversion();
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    } catch (const boost::numeric::bad_numeric_cast&) {
    } catch (const ValueException&) {
    }
    return std::nullopt;
}

}  // namespace

std::optional<int32_t> convertedInt(const Value& value)
{
    return converted([&value] { return value.toInt(); });
}

std::optional<double> convertedDouble(const Value& value)
{
    return converted([&value] { return value.toDouble(); });
}

}  // namespace velora
