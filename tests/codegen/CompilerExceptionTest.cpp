#include "codegen/CompilerException.hpp"

#include "support/Exception.hpp"

#include <boost/exception/get_error_info.hpp>
#include <gtest/gtest.h>

using namespace velora;

TEST(CompilerException, WhatFallsBackToTheClassTextAndSurvivesTheThrowRoutine)
{
    EXPECT_STREQ(CompilerException("").what(), "Compiler Exception");
    EXPECT_STREQ(CompilerException("Error in sequence").what(), "Error in sequence");
    try {
        VELORA_THROW(CompilerException("located"));
        FAIL();
    } catch (const CompilerException& e) {
        EXPECT_STREQ(e.what(), "located");
        EXPECT_NE(boost::get_error_info<boost::throw_line>(e), nullptr);
    }
}
