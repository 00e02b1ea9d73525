# Writes OrdoPrecedenceGrammar.y: OrdoGrammar.y with the parser's prefix
# changed to "ordoprec" (tokens "PREC_") and its two marked blocks of
# expression rules replaced by the two parts of OrdoExpressionRules.y.
#   cmake -DGRAMMAR=OrdoGrammar.y -DOPERATORS=OrdoExpressionRules.y -DOUTPUT=... -P MakePrecedenceGrammar.cmake

file(READ "${GRAMMAR}" grammar)
file(READ "${OPERATORS}" operators)

string(FIND "${operators}" "\n%%\n" split)
if(split LESS 0)
  message(FATAL_ERROR "${OPERATORS}: no line of two percent signs")
endif()
string(SUBSTRING "${operators}" 0 ${split} declarations)
math(EXPR rules_start "${split} + 4")
string(SUBSTRING "${operators}" ${rules_start} -1 rules)

# Replaces the text between the marker lines /* <name> */ and /* </name> */.
function(replace_block name replacement)
  set(begin "/* <${name}> */\n")
  set(end "/* </${name}> */\n")
  string(FIND "${grammar}" "${begin}" first)
  string(FIND "${grammar}" "${end}" last)
  if(first LESS 0 OR last LESS first)
    message(FATAL_ERROR "${GRAMMAR}: no block ${name}")
  endif()
  string(SUBSTRING "${grammar}" 0 ${first} head)
  string(LENGTH "${end}" end_length)
  math(EXPR tail_start "${last} + ${end_length}")
  string(SUBSTRING "${grammar}" ${tail_start} -1 tail)
  set(grammar "${head}${replacement}${tail}" PARENT_SCOPE)
endfunction()

# The prefix first: the inserted blocks name the exact grammar's scanner.
foreach(pair
    "%define api.prefix {ordo}|%define api.prefix {ordoprec}\n%define api.token.prefix {PREC_}"
    "int ordolex(velora::OrdoTokenValue* value, void* scanner);|int ordopreclex(velora::OrdoTokenValue* value, void* scanner);"
    "int ordoerror(|int ordoprecerror(")
  string(FIND "${pair}" "|" bar)
  string(SUBSTRING "${pair}" 0 ${bar} from)
  math(EXPR to_start "${bar} + 1")
  string(SUBSTRING "${pair}" ${to_start} -1 to)
  string(FIND "${grammar}" "${from}" found)
  if(found LESS 0)
    message(FATAL_ERROR "${GRAMMAR}: no text '${from}'")
  endif()
  string(REPLACE "${from}" "${to}" grammar "${grammar}")
endforeach()

replace_block(expression-declarations "${declarations}")
replace_block(expression-rules "${rules}")

set(grammar "/* Made from OrdoGrammar.y and OrdoExpressionRules.y by MakePrecedenceGrammar.cmake. */\n${grammar}")
file(WRITE "${OUTPUT}.tmp" "${grammar}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
