/* The grammar of one line of assembler text. Each accepted line yields one
   statement (or a placeholder, or nothing for an empty line) through *result. */

%define api.pure full
%define api.prefix {asmtext}
%define parse.error verbose

%code requires {
namespace velora {
class AsmParserContext;
struct AsmExpression;
}
}

%code provides {
int asmtextlex(ASMTEXTSTYPE* value, void* scanner);
}

%code {
#include "asm/AsmParserContext.hpp"
#include "asm/AsmStatementBuilders.hpp"

#include <cstdlib>

using velora::AsmExpressionOwner;

namespace {
// Parser values are raw pointers; ownership returns to smart pointers as soon
// as an action takes them.
AsmExpressionOwner own(velora::AsmExpression* expression)
{
    return AsmExpressionOwner(expression);
}
}  // namespace

static int asmtexterror(velora::AsmParserContext& context, velora::AsmExpression** result,
                        void* scanner, const char* message)
{
    (void)result;
    (void)scanner;
    return context.syntaxError(message);
}
}

%parse-param {velora::AsmParserContext& context} {velora::AsmExpression** result} {void* scanner}
%lex-param {void* scanner}

%union {
    int number;
    char* text;               /* owned by the context's string pool */
    char* ownedText;          /* malloc'd; freed by the action that takes it */
    velora::AsmExpression* expression;
}

%token <number> REGISTER
%token <text> STRING
%token <text> STRING_LITERAL
%token <number> NUMBER
%token <ownedText> PLACEHOLDER_LINE
%token DISABLE_OPT
%token ':' ','

%type <ownedText> placeholder
%type <text> lbl
%type <expression> inst cmd argList arg

%destructor { std::free($$); } <ownedText>
%destructor { delete $$; } <expression>

%start line

%%

line
    : %empty
        { *result = nullptr; context.nextLine(); }
    | inst DISABLE_OPT
        { *result = $1; context.disableOptimization(); context.nextLine(); }
    | inst
        { *result = $1; context.enableOptimization(); context.nextLine(); }
    ;

inst
    : placeholder
        {
            $$ = context.makePlaceholder($1).release();
            std::free($1);
        }
    | cmd
        {
            $$ = velora::makeAsmStatement(context, nullptr, own($1), context.statementCount(),
                                          nullptr).release();
            context.nextStatement();
        }
    | cmd argList
        {
            $$ = velora::makeAsmStatement(context, own($2), own($1), context.statementCount(),
                                          nullptr).release();
            context.nextStatement();
        }
    | lbl cmd
        {
            $$ = velora::makeAsmStatement(context, nullptr, own($2), context.statementCount(),
                                          $1).release();
            context.nextStatement();
        }
    | lbl cmd argList
        {
            $$ = velora::makeAsmStatement(context, own($3), own($2), context.statementCount(),
                                          $1).release();
            context.nextStatement();
        }
    | lbl
        {
            $$ = velora::makeAsmStatement(context, nullptr, nullptr, context.statementCount(),
                                          $1).release();
            context.nextStatement();
        }
    ;

placeholder
    : PLACEHOLDER_LINE
        { (void)context.statementCount(); $$ = $1; }
    ;

lbl
    : STRING ':'
        { (void)context.statementCount(); $$ = $1; }
    ;

cmd
    : STRING
        { $$ = velora::makeAsmLabelReference($1).release(); }
    ;

argList
    : arg
        { $$ = velora::makeAsmArgumentList(own($1)).release(); }
    | argList ',' arg
        { $$ = velora::appendAsmArgument(own($1), own($3)).release(); }
    | STRING_LITERAL
        { $$ = velora::makeAsmLabelReference($1).release(); }
    ;

arg
    : REGISTER
        { $$ = velora::makeAsmRegister($1).release(); }
    | NUMBER
        { $$ = velora::makeAsmNumber($1).release(); }
    | STRING
        { $$ = velora::makeAsmLabelReference($1).release(); }
    ;

%%
