/*
 * Checks the names and combination tables of the VarType and ValueKind enumerations, including
 * values outside the declared range that are made by casting. vt turns a plain int into a VarType,
 * so the tests can feed numbers such as 7 and -1.
 */
#include "frontend/ValueKind.hpp"
#include "frontend/VarType.hpp"
#include "frontend/VarTypeException.hpp"

#include <gtest/gtest.h>

namespace velora {
namespace {

VarType vt(int value) { return static_cast<VarType>(value); }

TEST(VarType, Names)
{
    const char* names[] = {"notype", "void", "var", "string", "const", "wave", "cvar"};
    // Names follow the enumeration's order from 0 to 6, and 7 and -1 fall back to notype.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(varTypeName(vt(i)), names[i]);
    }
    EXPECT_EQ(varTypeName(vt(7)), "notype");
    EXPECT_EQ(varTypeName(vt(-1)), "notype");
}

TEST(VarType, CombineFollowsTheOperandOrder)
{
    using enum VarType;
    // Operand order matters: const then string gives wave, while string then const gives string;
    // void then const gives var, while wave then void gives void.
    const struct {
        VarType first, second, result;
    } cases[] = {
        {eVOID, eVOID, eVOID},     {eNOTYPE, eCVAR, eCVAR},  {eCONST, eSTRING, eWAVE},
        {eSTRING, eCONST, eSTRING}, {eVAR, eWAVE, eWAVE},     {eWAVE, eVAR, eVAR},
        {eCONST, eCVAR, eCVAR},    {eCVAR, eCONST, eCVAR},   {eVOID, eCONST, eVAR},
        {eCONST, eCONST, eCONST},  {eCVAR, eSTRING, eWAVE},  {eSTRING, eCVAR, eSTRING},
        {eWAVE, eVOID, eVOID},     {eVAR, eCONST, eVAR},     {eWAVE, eCVAR, eWAVE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(varTypeName(c.first) + " " + varTypeName(c.second));
        EXPECT_EQ(combineVarTypes(c.first, c.second), c.result);
    }
}

TEST(VarType, CombineRefusesUnknownTypesWithMessage145)
{
    try {
        // Out-of-range types are refused with a VarTypeException, and the message names both as
        // notype, the name 7 and 0 both print as.
        combineVarTypes(vt(7), vt(0));
        FAIL() << "no exception";
    } catch (const VarTypeException& e) {
        EXPECT_STREQ(e.what(), "can't combine variables of type notype and notype");
    }
    EXPECT_THROW(combineVarTypes(VarType::eVAR, vt(-1)), VarTypeException);
    EXPECT_STREQ(VarTypeException("").what(), "VarType Exception");
}

TEST(ValueKind, NamesAndMerge)
{
    using enum ValueKind;
    EXPECT_EQ(valueKindName(eNONE), "none");
    EXPECT_EQ(valueKindName(eBOOL), "bool");
    EXPECT_EQ(valueKindName(eARG), "arg");
    EXPECT_EQ(valueKindName(eVECT), "vect");
    // An unknown kind prints as none.
    EXPECT_EQ(valueKindName(static_cast<ValueKind>(9)), "none");

    // Order matters here as well: two vect kinds merge to none, while vect then bool gives bool.
    const struct {
        ValueKind first, second, result;
    } cases[] = {
        {eNONE, eVECT, eVECT}, {eBOOL, eNONE, eBOOL}, {eBOOL, eARG, eARG},
        {eVECT, eBOOL, eBOOL}, {eVECT, eVECT, eNONE}, {eVECT, eARG, eARG},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mergeValueKinds(c.first, c.second), c.result);
    }
}

}  // namespace
}  // namespace velora
