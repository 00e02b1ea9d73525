/*
 * Forwards each public call to one AWGAssemblerImpl held by pointer, so callers never include the
 * implementation's headers; the wrapper keeps no state besides that object.
 */
#include "asm/AWGAssembler.hpp"

#include "asm/AWGAssemblerImpl.hpp"
#include "support/DeviceConstants.hpp"

namespace velora {

// Only the register and user-register counts reach the encoder; the implementation is built once
// here and is then only moved, since copying is not declared.
AWGAssembler::AWGAssembler(const DeviceConstants& constants)
    : impl_(std::make_unique<AWGAssemblerImpl>(
          EncoderLimits{constants.registerCount, constants.userRegisterCount}))
{
}

AWGAssembler::~AWGAssembler() = default;
AWGAssembler::AWGAssembler(AWGAssembler&&) noexcept = default;
AWGAssembler& AWGAssembler::operator=(AWGAssembler&&) noexcept = default;

void AWGAssembler::assembleAsmList(const std::vector<Assembler>& records)
{
    impl_->assembleAsmList(records);
}

std::vector<std::shared_ptr<AsmExpression>> AWGAssembler::assembleStringToExpressionsVec(
    const std::string& text)
{
    return impl_->assembleStringToExpressionsVec(text);
}

const std::vector<uint32_t>& AWGAssembler::getMachineCode() const
{
    return impl_->getMachineCode();
}

std::string AWGAssembler::getErrorText() const
{
    return impl_->getErrorText();
}

void AWGAssembler::printListing(int offset) const
{
    impl_->printListing(offset);
}

void AWGAssembler::keepListing(bool keep)
{
    impl_->keepListing(keep);
}

}  // namespace velora
