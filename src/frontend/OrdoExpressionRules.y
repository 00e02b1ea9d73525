/* The expression rules of OrdoPrecedenceGrammar.y: that grammar is
 * OrdoGrammar.y with its two marked blocks of expression rules replaced by
 * the two parts of this file (declarations, then rules, split at the line of
 * two percent signs).
 *
 * The binary operators and "?:" share one nonterminal whose precedence and
 * associativity are declared, and the primary, postfix and prefix forms
 * share another, instead of one nonterminal per level: a name or a number
 * becomes an operand in two reductions instead of fourteen. The operands of
 * the binary operators are unary expressions and assignment stays a level
 * above them, as in the cascade, so the grammar accepts exactly the programs
 * of OrdoGrammar.y and builds the same trees; nodes are built on the same
 * lookahead, so they carry the same lines. Its syntax errors are not
 * reported: the parse step parses again with OrdoGrammar.y, whose tables
 * word the message. */

%code {
// The scanner is OrdoGrammar.y's; this grammar declares its tokens in the
// same order, so they carry the same numbers. The parser calls it straight,
// not through a function of its own name: one call fewer per token.
int ordolex(velora::OrdoTokenValue* value, void* scanner);
#undef yylex
#define yylex ordolex
}

%type <node> unary_expression argument_expression_list conditional_expression

/* Lowest first. "?:" is right-associative: a ? b : c ? d : e nests to the right. */
%right '?'
%left OR_OP
%left AND_OP
%left '|'
%left '^'
%left '&'
%left EQ_OP NE_OP
%left '<' '>' LE_OP GE_OP
%left LSH_OP RSH_OP
%left '+' '-'
%left '*' '/' '%'
/* A postfix operator binds tighter than a prefix one: -a[i] is -(a[i]) and
 * ++a++ is ++(a++). */
%precedence PREFIX
%precedence '[' '(' INC_OP DEC_OP

%%

unary_expression
    : IDENTIFIER                                    { $$ = context.makeVariable($1); }
    | CONSTANT                                      { $$ = context.makeNumber($1); }
    | STRING_LITERAL                                { $$ = context.makeString($1); }
    | '(' expression ')'                            { $$ = $2; }
    | unary_expression '[' expression ']'           { $$ = context.makeArray($1, $3); }
    | unary_expression '(' ')'                      { $$ = context.makeFunctionCall($1, nullptr); }
    | unary_expression '(' argument_expression_list ')'
                                                    { $$ = context.makeFunctionCall($1, $3); }
    | unary_expression INC_OP                       { $$ = context.makeOperator($1, nullptr, ExpressionOperator::eINCREMENT); }
    | unary_expression DEC_OP                       { $$ = context.makeOperator($1, nullptr, ExpressionOperator::eDECREMENT); }
    | INC_OP unary_expression %prec PREFIX          { $$ = context.makeOperator(nullptr, $2, ExpressionOperator::eINCREMENT); }
    | DEC_OP unary_expression %prec PREFIX          { $$ = context.makeOperator(nullptr, $2, ExpressionOperator::eDECREMENT); }
    | '-' unary_expression %prec PREFIX             { $$ = context.makeCommand(ExpressionCommand::eNEG, {$2}); }
    | '+' unary_expression %prec PREFIX             { $$ = context.makeCommand(ExpressionCommand::ePOS, {$2}); }
    | '~' unary_expression %prec PREFIX             { $$ = context.makeCommand(ExpressionCommand::eINV, {$2}); }
    | '!' unary_expression %prec PREFIX             { $$ = context.makeCommand(ExpressionCommand::eNOT, {$2}); }
    ;

argument_expression_list
    : assignment_expression                              { $$ = $1; }
    | argument_expression_list ',' assignment_expression { $$ = context.appendArgument($1, $3); }
    ;

conditional_expression
    : unary_expression                                      { $$ = $1; }
    | conditional_expression '*' conditional_expression     { $$ = context.makeOperator($1, $3, ExpressionOperator::eMULTIPLY); }
    | conditional_expression '/' conditional_expression     { $$ = context.makeOperator($1, $3, ExpressionOperator::eDIVIDE); }
    | conditional_expression '%' conditional_expression     { $$ = context.makeOperator($1, $3, ExpressionOperator::eMODULO); }
    | conditional_expression '+' conditional_expression     { $$ = context.makeOperator($1, $3, ExpressionOperator::ePLUS); }
    | conditional_expression '-' conditional_expression     { $$ = context.makeOperator($1, $3, ExpressionOperator::eMINUS); }
    | conditional_expression LSH_OP conditional_expression  { $$ = context.makeOperator($1, $3, ExpressionOperator::eSHIFTLEFT); }
    | conditional_expression RSH_OP conditional_expression  { $$ = context.makeOperator($1, $3, ExpressionOperator::eSHIFTRIGHT); }
    | conditional_expression '<' conditional_expression     { $$ = context.makeOperator($1, $3, ExpressionOperator::eLESS); }
    | conditional_expression '>' conditional_expression     { $$ = context.makeOperator($1, $3, ExpressionOperator::eGREATER); }
    | conditional_expression LE_OP conditional_expression   { $$ = context.makeOperator($1, $3, ExpressionOperator::eLESSEQUAL); }
    | conditional_expression GE_OP conditional_expression   { $$ = context.makeOperator($1, $3, ExpressionOperator::eGREATEREQUAL); }
    | conditional_expression EQ_OP conditional_expression   { $$ = context.makeOperator($1, $3, ExpressionOperator::eEQUAL); }
    | conditional_expression NE_OP conditional_expression   { $$ = context.makeOperator($1, $3, ExpressionOperator::eNOTEQUAL); }
    | conditional_expression '&' conditional_expression     { $$ = context.makeOperator($1, $3, ExpressionOperator::eAND); }
    | conditional_expression '^' conditional_expression     { $$ = context.makeOperator($1, $3, ExpressionOperator::eXOR); }
    | conditional_expression '|' conditional_expression     { $$ = context.makeOperator($1, $3, ExpressionOperator::eOR); }
    | conditional_expression AND_OP conditional_expression  { $$ = context.makeOperator($1, $3, ExpressionOperator::eLOGICALAND); }
    | conditional_expression OR_OP conditional_expression   { $$ = context.makeOperator($1, $3, ExpressionOperator::eLOGICALOR); }
    | conditional_expression '?' expression ':' conditional_expression %prec '?'
                                                            { $$ = context.makeConditional($1, $3, $5); }
    ;
