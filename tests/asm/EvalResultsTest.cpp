/*
 * Tests EvalResults, a result that holds a list of typed values (var type, value kind, value and
 * register), a list of generated code, and the fields returned, node, waveform, element and text.
 * The single-value queries are checked, along with setters that reduce the value list to one entry
 * and leave everything else alone, and appending code in order. takeAsmList copies or moves code
 * depending on how many handles share its source. Last, makeEvalResults recycles released results,
 * which must come back fresh, including when they are made and dropped on another thread.
 */
#include "asm/EvalResults.hpp"

#include "asm/Assembler.hpp"
#include "asm/Node.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

using namespace velora;

TEST(EvalResults, EmptyAndTypedConstruction)
{
    const EvalResults empty;
    EXPECT_EQ(empty.valueCount(), 0u);
    EXPECT_EQ(empty.getVarType(), VarType::eNOTYPE);
    EXPECT_EQ(empty.getValueKind(), ValueKind::eNONE);
    EXPECT_TRUE(empty.getValue().isEmpty());
    EXPECT_FALSE(empty.returned);
    EXPECT_EQ(empty.node, nullptr);
    EXPECT_EQ(empty.waveform, nullptr);
    EXPECT_EQ(empty.element, nullptr);
    EXPECT_TRUE(empty.text.empty());

    const EvalResults typed(VarType::eVAR);
    // Giving a type creates exactly one value, with an empty Value and an invalid register.
    ASSERT_EQ(typed.valueCount(), 1u);
    EXPECT_EQ(typed.getVarType(), VarType::eVAR);
    EXPECT_TRUE(typed.getValue().isEmpty());
    EXPECT_FALSE(typed.values[0].reg.isValid());
}

TEST(EvalResults, QueriesAnswerOnlyForASingleValue)
{
    EvalResults two;
    two.values.push_back({VarType::eCONST, ValueKind::eBOOL, Value(1.0)});
    two.values.push_back({VarType::eVAR, ValueKind::eARG, Value(int32_t{7}), AsmRegister(3)});
    // The type and kind queries answer only when there is exactly one value; with two they give
    // eNOTYPE and eNONE, so isVarType(eNOTYPE) holds.
    EXPECT_EQ(two.getVarType(), VarType::eNOTYPE);
    EXPECT_EQ(two.getValueKind(), ValueKind::eNONE);
    EXPECT_TRUE(two.isVarType(VarType::eNOTYPE));
    EXPECT_FALSE(two.isVarTypeOneOf(VarType::eCONST, VarType::eVAR));
    // The value query reads the last value whatever the count.
    EXPECT_EQ(two.getValue(), Value(int32_t{7}));

    EvalResults one;
    one.setVarType(VarType::eCVAR);
    // isVarTypeOneOf is true when the single value's type equals either argument.
    EXPECT_TRUE(one.isVarTypeOneOf(VarType::eCONST, VarType::eCVAR));
    one.setVarType(VarType::eCONST);
    EXPECT_TRUE(one.isVarTypeOneOf(VarType::eCONST, VarType::eCVAR));
    one.setVarType(VarType::eVAR);
    EXPECT_FALSE(one.isVarTypeOneOf(VarType::eCONST, VarType::eCVAR));
}

TEST(EvalResults, SettersReplaceAllValuesAndNothingElse)
{
    struct Case {
        const char* label;
        void (*set)(EvalResults&);
        EvalResultValue expected;
    };
    const Case cases[] = {
        {"setValue", [](EvalResults& r) { r.setValue({VarType::eWAVE, ValueKind::eVECT, Value("w"), AsmRegister(2)}); },
         {VarType::eWAVE, ValueKind::eVECT, Value("w"), AsmRegister(2)}},
        {"setConstValue", [](EvalResults& r) { r.setConstValue(Value(int32_t{5})); },
         {VarType::eCONST, ValueKind::eNONE, Value(int32_t{5})}},
        {"setConstDouble", [](EvalResults& r) { r.setConstDouble(2.5); },
         {VarType::eCONST, ValueKind::eNONE, Value(2.5)}},
        {"setVarType", [](EvalResults& r) { r.setVarType(VarType::eSTRING); },
         {VarType::eSTRING, ValueKind::eNONE, Value()}},
        {"setStringValue", [](EvalResults& r) { r.setStringValue(VarType::eWAVE, "name"); },
         {VarType::eWAVE, ValueKind::eNONE, Value("name")}},
        {"setTypedValue", [](EvalResults& r) { r.setTypedValue(VarType::eCVAR, Value(true)); },
         {VarType::eCVAR, ValueKind::eNONE, Value(true)}},
        {"setRegister", [](EvalResults& r) { r.setRegister(VarType::eVAR, AsmRegister(4)); },
         {VarType::eVAR, ValueKind::eNONE, Value(), AsmRegister(4)}},
        {"setKindValue", [](EvalResults& r) { r.setKindValue(VarType::eCONST, ValueKind::eARG, Value(1.0)); },
         {VarType::eCONST, ValueKind::eARG, Value(1.0)}},
        {"setKindValueRegister",
         [](EvalResults& r) { r.setKindValueRegister(VarType::eVAR, ValueKind::eBOOL, Value(0.0), AsmRegister(0)); },
         {VarType::eVAR, ValueKind::eBOOL, Value(0.0), AsmRegister(0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EvalResults result;
        // Three values and filled side fields are set up first, so each setter is shown to replace
        // the whole value list and leave the code, returned, text and element as they were.
        result.values.resize(3);
        result.addAsm(Asm(Assembler(1), 3));
        result.returned = true;
        result.text = "x";
        result.element = makeEvalResults();
        c.set(result);

        ASSERT_EQ(result.valueCount(), 1u);
        const EvalResultValue& value = result.values[0];
        EXPECT_EQ(value.varType, c.expected.varType);
        EXPECT_EQ(value.valueKind, c.expected.valueKind);
        // The Value types are always compared, but values only when non-empty, because setVarType
        // and setRegister leave an empty Value.
        EXPECT_EQ(value.value.type(), c.expected.value.type());
        if (!c.expected.value.isEmpty()) {
            EXPECT_EQ(value.value, c.expected.value);
        }
        EXPECT_EQ(value.reg, c.expected.reg);
        EXPECT_EQ(result.code.size(), 1u);
        EXPECT_TRUE(result.returned);
        EXPECT_EQ(result.text, "x");
        EXPECT_NE(result.element, nullptr);
    }
}

TEST(EvalResults, CodeIsAppendedInOrder)
{
    EvalResults result;
    const Asm first(Assembler(1), 1);
    const Asm second(Assembler(4), 2);
    const Asm third(Assembler(0), 3);
    result.addAsm(first);
    result.addAsmList(std::vector<Asm>{second, third});
    // An empty list adds nothing and keeps the earlier order.
    result.addAsmList(std::vector<Asm>{});
    ASSERT_EQ(result.code.size(), 3u);
    EXPECT_EQ(result.code[0].asmId, first.asmId);
    EXPECT_EQ(result.code[1].asmId, second.asmId);
    EXPECT_EQ(result.code[2].asmId, third.asmId);
}

TEST(EvalResults, TakenCodeIsMovedOnlyFromAResultNobodyElseHolds)
{
    auto source = makeEvalResults();
    source->addAsm(Asm(Assembler(), 3));
    // The second handle raises the source's use count, and that count is what takeAsmList uses to
    // choose between copying and moving.
    auto shared = source;

    EvalResults target;
    target.takeAsmList(source);
    EXPECT_EQ(target.code.size(), 1u);
    EXPECT_EQ(source->code.size(), 1u);  // still held twice: copied

    shared.reset();
    target.takeAsmList(source);
    EXPECT_EQ(target.code.size(), 2u);
    EXPECT_TRUE(source->code.empty());  // held once: moved
    // A null source is ignored.
    target.takeAsmList(nullptr);
    EXPECT_EQ(target.code.size(), 2u);
}

// Results are kept for reuse when their last pointer goes: what a result held
// must go with it, and a result handed out again must be as a fresh one,
// including who holds it.
TEST(EvalResults, AResultMadeAgainStartsEmptyAndCountsItsHoldersAfresh)
{
    auto used = makeEvalResults();
    used->values.push_back({VarType::eCONST, ValueKind::eNONE, Value(1.0), AsmRegister(-1)});
    used->values.push_back({VarType::eSTRING, ValueKind::eNONE, Value(std::string(100, 's')), AsmRegister(-1)});
    used->addAsm(Asm(Assembler(), 3));
    used->returned = true;
    used->node = std::make_shared<Node>(0, 0, 1);
    used->text = std::string(200, 't');
    used->element = makeEvalResults();
    const std::weak_ptr<Node> node = used->node;
    const EvalResultsHandle element = used->element;
    // A raw pointer is kept only to compare identity with the next result handed out; it is never
    // dereferenced.
    EvalResults* const kept = used.get();
    used.reset();
    EXPECT_TRUE(node.expired());
    // Releasing the result must drop its node and element at once, even though the object itself
    // is kept for reuse.
    EXPECT_EQ(element.use_count(), 1);  // the emptied result let go of it

    for (const bool typed : {false, true}) {
        auto again = typed ? makeEvalResults(VarType::eVAR) : makeEvalResults();
        // The next make hands out the object just released, whether or not a type is given.
        EXPECT_EQ(again.get(), kept);
        EXPECT_EQ(again->valueCount(), typed ? 1u : 0u);
        EXPECT_EQ(again->getVarType(), typed ? VarType::eVAR : VarType::eNOTYPE);
        EXPECT_TRUE(again->code.empty());
        EXPECT_FALSE(again->returned);
        EXPECT_EQ(again->node, nullptr);
        EXPECT_EQ(again->element, nullptr);
        EXPECT_TRUE(again->text.empty());

        again->addAsm(Asm(Assembler(), 3));
        auto second = again;
        EvalResults target;
        // The reused result must count its handles afresh: while a second handle exists the code
        // is copied, and once it is gone the code is moved out.
        target.takeAsmList(again);
        EXPECT_EQ(again->code.size(), 1u);  // held twice: copied
        second.reset();
        target.takeAsmList(again);
        EXPECT_TRUE(again->code.empty());  // held once: moved
        EXPECT_EQ(target.code.size(), 2u);
    }
}

TEST(EvalResults, ResultsMayBeDroppedOnAnotherThreadAndOutliveTheirs)
{
    EvalResultsHandle fromWorker;
    auto fromMain = makeEvalResults(VarType::eCVAR);
    std::thread worker([&] {
        fromWorker = makeEvalResults(VarType::eVAR);
        // A result made and dropped on the worker is held there and released when the thread ends.
        makeEvalResults(VarType::eCONST).reset();  // kept by the worker until it ends
        // Released on the worker although it was made on the main thread.
        fromMain.reset();
    });
    worker.join();
    ASSERT_NE(fromWorker, nullptr);
    EXPECT_EQ(fromWorker->getVarType(), VarType::eVAR);
    fromWorker.reset();
    // After the worker has ended, making a result on the main thread still gives an empty one.
    EXPECT_EQ(makeEvalResults()->valueCount(), 0u);
}
