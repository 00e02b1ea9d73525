/*
 * Checks the exception classes of the compiler and its components. An empty message makes what()
 * return a fixed class text, and a given message is returned as it is. Throwing through
 * VELORA_THROW keeps the message and attaches the throw line as boost error info.
 */
#include "builtins/CustomFunctionsException.hpp"
#include "support/CompilerException.hpp"
#include "wavegen/WaveformGeneratorException.hpp"
#include "wavetable/WavetableException.hpp"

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
        // The throw routine attached the throw line as boost error info.
        EXPECT_NE(boost::get_error_info<boost::throw_line>(e), nullptr);
    }
}

TEST(ComponentExceptions, EmptyMessagesFallBackToTheClassText)
{
    EXPECT_STREQ(CustomFunctionsException("").what(), "CustomFunctions Exception");
    EXPECT_STREQ(CustomFunctionsValueException("", 2).what(), "CustomFunctions Exception");
    EXPECT_STREQ(WaveformGeneratorException("").what(), "WaveformGenerator Exception");
    // WaveformGeneratorValueException has a class text of its own, while
    // CustomFunctionsValueException falls back to the same text as CustomFunctionsException.
    EXPECT_STREQ(WaveformGeneratorValueException("", 1).what(), "WaveformGenerator Value Exception");
    EXPECT_STREQ(WavetableException("").what(), "Wavetable Exception");

    EXPECT_STREQ(CustomFunctionsValueException("bad", 2).what(), "bad");
    EXPECT_STREQ(WavetableException("gone").what(), "gone");
    // Copying keeps both the argument number and the message.
    const CustomFunctionsValueException copy = CustomFunctionsValueException("bad", 2);
    const CustomFunctionsValueException again = copy;
    EXPECT_EQ(again.argumentNumber, 2);
    EXPECT_STREQ(again.what(), "bad");
}
