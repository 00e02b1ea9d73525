/* The Ordo language: an LALR(1) grammar with default reductions. The parser
 * stops at the first syntax error; the text of that message (the expected
 * tokens, their order and their names) follows from these tables, so the
 * token declarations below keep their order.
 *
 * Its operators nest one level per precedence, which costs a chain of unit
 * reductions per operand. OrdoPrecedenceGrammar.y is made from this file
 * with the two marked blocks of expression rules replaced by rules whose
 * precedence is declared (OrdoExpressionRules.y); it accepts the same
 * programs and builds the same trees, and it is the one that parses. This
 * grammar parses again only to word a syntax error. */

%require "3.8"
%define api.pure full
%define api.prefix {ordo}
%define parse.error custom
%define lr.default-reduction most

%define api.value.type {velora::OrdoTokenValue}

%code requires {
#include "frontend/Expression.hpp"
#include "frontend/OrdoTokenValue.hpp"
namespace velora { class ParserContext; }
}

%code provides {
int ordolex(velora::OrdoTokenValue* value, void* scanner);
int ordoerror(velora::ParserContext& context, velora::Expression** root, void* scanner, const char* message);
}

%code {
// The most parser states the stack may hold. Each open bracket, block or
// operator still waiting for its right operand holds one; 10000 (bison's
// own default, named here) is far beyond the nesting of real programs, and
// deeper input ends in the parser's "memory exhausted" error instead of an
// ever-growing stack.
#define YYMAXDEPTH 10000
// The stacks grow in memory the context owns (ParserContext::allocateParserStack).
#define YYMALLOC(bytes) context.allocateParserStack(bytes)
#define YYFREE(block) context.freeParserStack(block)

#include "frontend/ParserContext.hpp"

#include <string>

using velora::ExpressionCommand;
using velora::ExpressionOperator;
using velora::VarType;

namespace {
// An assignment target is written, not read.
void markTarget(velora::Expression* target)
{
    if (target != nullptr) {
        target->direction = velora::Expression::IN;
        target->mark = 1;
    }
}
}  // namespace
}

%lex-param {void* scanner}
%parse-param {velora::ParserContext& context} {velora::Expression** root} {void* scanner}

/* The names of the end of input and of an unknown token, as messages show them. */
%token YYEOF 0 "$end"

%token <number> CONSTANT
%token <text> IDENTIFIER STRING_LITERAL
%token INC_OP DEC_OP LSH_OP RSH_OP LE_OP GE_OP EQ_OP NE_OP AND_OP OR_OP
%token MUL_ASSIGN DIV_ASSIGN MOD_ASSIGN ADD_ASSIGN SUB_ASSIGN
%token LSH_ASSIGN RSH_ASSIGN AND_ASSIGN XOR_ASSIGN OR_ASSIGN
%token KW_CONST KW_CVAR KW_STRING KW_VAR KW_VOID KW_WAVE
%token KW_CASE KW_DEFAULT KW_IF KW_ELSE KW_SWITCH KW_WHILE KW_DO KW_FOR
%token KW_CONTINUE KW_BREAK KW_RETURN KW_REPEAT
%token '(' ')' '[' ']' ',' '-' '+' '~' '!' '*' '/' '%' '<' '>' '&' '^' '|' '?' ':' '=' ';' '{' '}'

/* <expression-declarations> */
%type <node> primary_expression postfix_expression argument_expression_list unary_expression
%type <node> multiplicative_expression additive_expression shift_expression relational_expression
%type <node> equality_expression and_expression exclusive_or_expression inclusive_or_expression
%type <node> logical_and_expression logical_or_expression conditional_expression
/* </expression-declarations> */
%type <node> assignment_expression expression constant_expression
%type <node> declaration init_declarator_list init_declarator type_specifier declarator
%type <node> function_declarator parameter_list parameter_declaration identifier initializer
%type <node> statement unlabeled_statement labeled_statement compound_statement compound_body
%type <node> statement_list expression_statement selection_statement iteration_statement
%type <node> jump_statement external_declaration_list external_declaration function_definition

/* Nodes live in the parser context's syntax tree, so a syntax error that
 * unwinds the stack leaves nothing to release. */

/* Shift-reduce conflicts, all resolved by shifting: the dangling else binds
 * to the nearest if (1); consecutive outermost statements extend one
 * statement_list (23, one per token that can start a statement); a case or
 * default label takes the statement that follows it (21 each). */
%expect 66

%start translation_unit

%%

/* <expression-rules> */
primary_expression
    : identifier                { $$ = $1; }
    | CONSTANT                  { $$ = context.makeNumber($1); }
    | STRING_LITERAL            { $$ = context.makeString($1); }
    | '(' expression ')'        { $$ = $2; }
    ;

postfix_expression
    : primary_expression                                  { $$ = $1; }
    | postfix_expression '[' expression ']'               { $$ = context.makeArray($1, $3); }
    | postfix_expression '(' ')'                          { $$ = context.makeFunctionCall($1, nullptr); }
    | postfix_expression '(' argument_expression_list ')' { $$ = context.makeFunctionCall($1, $3); }
    | postfix_expression INC_OP     { $$ = context.makeOperator($1, nullptr, ExpressionOperator::eINCREMENT); }
    | postfix_expression DEC_OP     { $$ = context.makeOperator($1, nullptr, ExpressionOperator::eDECREMENT); }
    ;

argument_expression_list
    : assignment_expression                              { $$ = $1; }
    | argument_expression_list ',' assignment_expression { $$ = context.appendArgument($1, $3); }
    ;

unary_expression
    : postfix_expression            { $$ = $1; }
    | INC_OP unary_expression       { $$ = context.makeOperator(nullptr, $2, ExpressionOperator::eINCREMENT); }
    | DEC_OP unary_expression       { $$ = context.makeOperator(nullptr, $2, ExpressionOperator::eDECREMENT); }
    | '-' unary_expression          { $$ = context.makeCommand(ExpressionCommand::eNEG, {$2}); }
    | '+' unary_expression          { $$ = context.makeCommand(ExpressionCommand::ePOS, {$2}); }
    | '~' unary_expression          { $$ = context.makeCommand(ExpressionCommand::eINV, {$2}); }
    | '!' unary_expression          { $$ = context.makeCommand(ExpressionCommand::eNOT, {$2}); }
    ;

multiplicative_expression
    : unary_expression                                { $$ = $1; }
    | multiplicative_expression '*' unary_expression  { $$ = context.makeOperator($1, $3, ExpressionOperator::eMULTIPLY); }
    | multiplicative_expression '/' unary_expression  { $$ = context.makeOperator($1, $3, ExpressionOperator::eDIVIDE); }
    | multiplicative_expression '%' unary_expression  { $$ = context.makeOperator($1, $3, ExpressionOperator::eMODULO); }
    ;

additive_expression
    : multiplicative_expression                          { $$ = $1; }
    | additive_expression '+' multiplicative_expression  { $$ = context.makeOperator($1, $3, ExpressionOperator::ePLUS); }
    | additive_expression '-' multiplicative_expression  { $$ = context.makeOperator($1, $3, ExpressionOperator::eMINUS); }
    ;

shift_expression
    : additive_expression                            { $$ = $1; }
    | shift_expression LSH_OP additive_expression    { $$ = context.makeOperator($1, $3, ExpressionOperator::eSHIFTLEFT); }
    | shift_expression RSH_OP additive_expression    { $$ = context.makeOperator($1, $3, ExpressionOperator::eSHIFTRIGHT); }
    ;

relational_expression
    : shift_expression                               { $$ = $1; }
    | relational_expression '<' shift_expression     { $$ = context.makeOperator($1, $3, ExpressionOperator::eLESS); }
    | relational_expression '>' shift_expression     { $$ = context.makeOperator($1, $3, ExpressionOperator::eGREATER); }
    | relational_expression LE_OP shift_expression   { $$ = context.makeOperator($1, $3, ExpressionOperator::eLESSEQUAL); }
    | relational_expression GE_OP shift_expression   { $$ = context.makeOperator($1, $3, ExpressionOperator::eGREATEREQUAL); }
    ;

equality_expression
    : relational_expression                              { $$ = $1; }
    | equality_expression EQ_OP relational_expression    { $$ = context.makeOperator($1, $3, ExpressionOperator::eEQUAL); }
    | equality_expression NE_OP relational_expression    { $$ = context.makeOperator($1, $3, ExpressionOperator::eNOTEQUAL); }
    ;

and_expression
    : equality_expression                     { $$ = $1; }
    | and_expression '&' equality_expression  { $$ = context.makeOperator($1, $3, ExpressionOperator::eAND); }
    ;

exclusive_or_expression
    : and_expression                              { $$ = $1; }
    | exclusive_or_expression '^' and_expression  { $$ = context.makeOperator($1, $3, ExpressionOperator::eXOR); }
    ;

inclusive_or_expression
    : exclusive_or_expression                              { $$ = $1; }
    | inclusive_or_expression '|' exclusive_or_expression  { $$ = context.makeOperator($1, $3, ExpressionOperator::eOR); }
    ;

logical_and_expression
    : inclusive_or_expression                                { $$ = $1; }
    | logical_and_expression AND_OP inclusive_or_expression  { $$ = context.makeOperator($1, $3, ExpressionOperator::eLOGICALAND); }
    ;

logical_or_expression
    : logical_and_expression                              { $$ = $1; }
    | logical_or_expression OR_OP logical_and_expression  { $$ = context.makeOperator($1, $3, ExpressionOperator::eLOGICALOR); }
    ;

conditional_expression
    : logical_or_expression                                           { $$ = $1; }
    | logical_or_expression '?' expression ':' conditional_expression { $$ = context.makeConditional($1, $3, $5); }
    ;
/* </expression-rules> */

assignment_expression
    : conditional_expression                            { $$ = $1; }
    | unary_expression '=' assignment_expression        { $$ = context.makeOperator($1, $3, ExpressionOperator::eASSIGN); markTarget($1); }
    | unary_expression ADD_ASSIGN assignment_expression { $$ = context.makeCompoundAssignment($1, $3, ExpressionOperator::ePLUS); markTarget($1); }
    | unary_expression SUB_ASSIGN assignment_expression { $$ = context.makeCompoundAssignment($1, $3, ExpressionOperator::eMINUS); markTarget($1); }
    | unary_expression MUL_ASSIGN assignment_expression { $$ = context.makeCompoundAssignment($1, $3, ExpressionOperator::eMULTIPLY); markTarget($1); }
    | unary_expression DIV_ASSIGN assignment_expression { $$ = context.makeCompoundAssignment($1, $3, ExpressionOperator::eDIVIDE); markTarget($1); }
    | unary_expression MOD_ASSIGN assignment_expression { $$ = context.makeCompoundAssignment($1, $3, ExpressionOperator::eMODULO); markTarget($1); }
    | unary_expression AND_ASSIGN assignment_expression { $$ = context.makeCompoundAssignment($1, $3, ExpressionOperator::eAND); markTarget($1); }
    | unary_expression XOR_ASSIGN assignment_expression { $$ = context.makeCompoundAssignment($1, $3, ExpressionOperator::eXOR); markTarget($1); }
    | unary_expression OR_ASSIGN assignment_expression  { $$ = context.makeCompoundAssignment($1, $3, ExpressionOperator::eOR); markTarget($1); }
    | unary_expression LSH_ASSIGN assignment_expression { $$ = context.makeCompoundAssignment($1, $3, ExpressionOperator::eSHIFTLEFT); markTarget($1); }
    | unary_expression RSH_ASSIGN assignment_expression { $$ = context.makeCompoundAssignment($1, $3, ExpressionOperator::eSHIFTRIGHT); markTarget($1); }
    ;

expression
    : assignment_expression     { $$ = $1; }
    ;

constant_expression
    : conditional_expression    { $$ = $1; }
    ;

declaration
    : type_specifier init_declarator_list ';'   { $$ = context.setDeclarationType($2, $1, false); }
    ;

init_declarator_list
    : init_declarator                           { $$ = $1; }
    | init_declarator_list ',' init_declarator  { $$ = context.appendDeclarator($1, $3); }
    ;

init_declarator
    : declarator                    { $$ = $1; }
    | declarator '=' initializer    { $$ = context.makeOperator($1, $3, ExpressionOperator::eASSIGN); markTarget($1); }
    ;

type_specifier
    : KW_VOID       { $$ = context.makeVarType(VarType::eVOID); }
    | KW_VAR        { $$ = context.makeVarType(VarType::eVAR); }
    | KW_STRING     { $$ = context.makeVarType(VarType::eSTRING); }
    | KW_CONST      { $$ = context.makeVarType(VarType::eCONST); }
    | KW_CVAR       { $$ = context.makeVarType(VarType::eCVAR); }
    | KW_WAVE       { $$ = context.makeVarType(VarType::eWAVE); }
    ;

declarator
    : identifier                                { $$ = $1; }
    | declarator '[' constant_expression ']'    { $$ = context.makeArray($1, $3); }
    | declarator '[' ']'                        { $$ = context.makeArray($1, nullptr); }
    ;

function_declarator
    : declarator '(' parameter_list ')'     { $$ = context.makeFunctionCall($1, $3); }
    | declarator '(' ')'                    { $$ = context.makeFunctionCall($1, nullptr); }
    ;

parameter_list
    : parameter_declaration                     { $$ = $1; }
    | parameter_list ',' parameter_declaration  { $$ = context.appendParameter($1, $3); }
    ;

parameter_declaration
    : type_specifier declarator     { $$ = context.setDeclarationType($2, $1, false); }
    | type_specifier                { $$ = $1; }
    ;

identifier
    : IDENTIFIER    { $$ = context.makeVariable($1); }
    ;

initializer
    : assignment_expression     { $$ = $1; }
    ;

statement
    : labeled_statement     { $$ = $1; }
    | unlabeled_statement   { $$ = $1; }
    ;

unlabeled_statement
    : compound_statement    { $$ = $1; }
    | expression_statement  { $$ = $1; }
    | selection_statement   { $$ = $1; }
    | iteration_statement   { $$ = $1; }
    | jump_statement        { $$ = $1; }
    ;

labeled_statement
    : KW_CASE constant_expression ':' unlabeled_statement   { $$ = context.makeCase($2, $4); }
    | KW_DEFAULT ':' unlabeled_statement                    { $$ = context.makeCase(nullptr, $3); }
    | KW_CASE constant_expression ':'                       { $$ = context.makeCase($2, nullptr); }
    | KW_DEFAULT ':'                                        { $$ = context.makeCase(nullptr, nullptr); }
    ;

compound_statement
    : '{' '}'               { $$ = nullptr; }
    | '{' compound_body '}' { $$ = $2; }
    ;

compound_body
    : declaration                   { $$ = $1; }
    | statement                     { $$ = $1; }
    | compound_body declaration     { $$ = context.appendStatement($1, $2); }
    | compound_body statement       { $$ = context.appendStatement($1, $2); }
    ;

statement_list
    : statement                     { $$ = $1; }
    | statement_list statement      { $$ = context.appendStatement($1, $2); }
    ;

expression_statement
    : ';'               { $$ = nullptr; }
    | expression ';'    { $$ = $1; }
    ;

selection_statement
    : KW_IF '(' expression ')' statement                        { $$ = context.makeIf($3, $5); }
    | KW_IF '(' expression ')' statement KW_ELSE statement      { $$ = context.makeIfElse($3, $5, $7); }
    | KW_SWITCH '(' expression ')' compound_statement           { $$ = context.makeSwitch($3, $5); }
    ;

iteration_statement
    : KW_WHILE '(' expression ')' statement                     { $$ = context.makeWhile($3, $5); }
    | KW_DO statement KW_WHILE '(' expression ')' ';'           { $$ = context.makeDoWhile($5, $2); }
    | KW_FOR '(' declaration expression_statement ')' statement { $$ = context.makeFor($3, $4, nullptr, $6); }
    | KW_FOR '(' expression_statement expression_statement ')' statement
                                                                { $$ = context.makeFor($3, $4, nullptr, $6); }
    | KW_FOR '(' declaration expression_statement expression ')' statement
                                                                { $$ = context.makeFor($3, $4, $5, $7); }
    | KW_FOR '(' expression_statement expression_statement expression ')' statement
                                                                { $$ = context.makeFor($3, $4, $5, $7); }
    | KW_REPEAT '(' expression ')' statement                    { $$ = context.makeRepeat($3, $5); }
    ;

jump_statement
    : KW_CONTINUE ';'           { $$ = context.makeCommand(ExpressionCommand::eCONTINUE); }
    | KW_BREAK ';'              { $$ = context.makeCommand(ExpressionCommand::eBREAK); }
    | KW_RETURN ';'             { $$ = context.makeCommand(ExpressionCommand::eRETURN); }
    | KW_RETURN expression ';'  { $$ = context.makeCommand(ExpressionCommand::eRETURN, {$2}); }
    ;

translation_unit
    : %empty                        { }
    | external_declaration_list     { *root = $1; }
    ;

external_declaration_list
    : external_declaration                              { $$ = $1; }
    | external_declaration_list external_declaration    { $$ = context.appendStatement($1, $2); }
    ;

external_declaration
    : function_definition   { $$ = $1; }
    | declaration           { $$ = $1; }
    | statement_list        { $$ = $1; }
    ;

function_definition
    : type_specifier function_declarator compound_statement     { $$ = context.makeFunction($2, $3, $1); }
    ;

%%

namespace {

// Bison 3.8 calls an unknown token "invalid token"; Ordo's messages have
// always said "$undefined".
const char* symbolName(yysymbol_kind_t symbol)
{
    return symbol == YYSYMBOL_YYUNDEF ? "$undefined" : yysymbol_name(symbol);
}

}  // namespace

// "syntax error, unexpected X", followed by ", expecting A or B ..." when the
// state can shift at most four tokens.
static int yyreport_syntax_error(const yypcontext_t* parseContext, velora::ParserContext& context,
                                 velora::Expression** root, void* scanner)
{
    std::string message = "syntax error";
    const yysymbol_kind_t lookahead = yypcontext_token(parseContext);
    if (lookahead != YYSYMBOL_YYEMPTY) {
        message += ", unexpected ";
        message += symbolName(lookahead);
        constexpr int kMostExpected = 4;
        yysymbol_kind_t expected[kMostExpected];
        const int count = yypcontext_expected_tokens(parseContext, expected, kMostExpected);
        for (int i = 0; i < count; ++i) {
            message += i == 0 ? ", expecting " : " or ";
            message += symbolName(expected[i]);
        }
    }
    yyerror(context, root, scanner, message.c_str());
    return 0;
}

int yyerror(velora::ParserContext& context, velora::Expression**, void*, const char* message)
{
    context.report(message);
    context.setError();
    return 1;
}
