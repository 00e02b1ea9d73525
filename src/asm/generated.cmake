# The assembler-text scanner and parser. Their symbols carry the prefix
# "asmtext" so that they link beside the Ordo-language pair.
bison_target(asmtext_parser
  ${CMAKE_CURRENT_LIST_DIR}/asmtext_parser.y
  ${ORDO_GENERATED_DIR}/asmtext_parser.cpp
  DEFINES_FILE ${ORDO_GENERATED_DIR}/asmtext_parser.hpp)
flex_target(asmtext_scanner
  ${CMAKE_CURRENT_LIST_DIR}/asmtext_scanner.l
  ${ORDO_GENERATED_DIR}/asmtext_scanner.cpp
  DEFINES_FILE ${ORDO_GENERATED_DIR}/asmtext_scanner.hpp)
add_flex_bison_dependency(asmtext_scanner asmtext_parser)
target_sources(ordo_asm PRIVATE
  ${BISON_asmtext_parser_OUTPUTS} ${FLEX_asmtext_scanner_OUTPUTS})
# Generated code is not ours to keep warning-free.
set_source_files_properties(${BISON_asmtext_parser_OUTPUTS} ${FLEX_asmtext_scanner_OUTPUTS}
  PROPERTIES COMPILE_OPTIONS "-Wno-unused-function;-Wno-sign-compare;-Wno-unused-parameter")
