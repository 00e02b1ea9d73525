# The Ordo scanner and parsers, generated from OrdoScanner.l, OrdoGrammar.y
# and OrdoPrecedenceGrammar.y (made from OrdoGrammar.y and
# OrdoExpressionRules.y). Their symbols carry the prefixes "ordo" and
# "ordoprec" so that other generated scanners and parsers can live in the
# same library.
set(ORDO_FRONTEND_DIR ${CMAKE_CURRENT_LIST_DIR})

bison_target(OrdoGrammar ${ORDO_FRONTEND_DIR}/OrdoGrammar.y
  ${ORDO_GENERATED_DIR}/OrdoGrammar.cpp
  DEFINES_FILE ${ORDO_GENERATED_DIR}/OrdoGrammar.hpp
  COMPILE_FLAGS "-Wall -Werror")
flex_target(OrdoScanner ${ORDO_FRONTEND_DIR}/OrdoScanner.l
  ${ORDO_GENERATED_DIR}/OrdoScanner.cpp
  DEFINES_FILE ${ORDO_GENERATED_DIR}/OrdoScanner.hpp)
add_flex_bison_dependency(OrdoScanner OrdoGrammar)

add_custom_command(OUTPUT ${ORDO_GENERATED_DIR}/OrdoPrecedenceGrammar.y
  COMMAND ${CMAKE_COMMAND} -DGRAMMAR=${ORDO_FRONTEND_DIR}/OrdoGrammar.y
    -DOPERATORS=${ORDO_FRONTEND_DIR}/OrdoExpressionRules.y
    -DOUTPUT=${ORDO_GENERATED_DIR}/OrdoPrecedenceGrammar.y
    -P ${ORDO_FRONTEND_DIR}/MakePrecedenceGrammar.cmake
  DEPENDS ${ORDO_FRONTEND_DIR}/OrdoGrammar.y ${ORDO_FRONTEND_DIR}/OrdoExpressionRules.y
    ${ORDO_FRONTEND_DIR}/MakePrecedenceGrammar.cmake
  COMMENT "Making OrdoPrecedenceGrammar.y")
bison_target(OrdoPrecedenceGrammar ${ORDO_GENERATED_DIR}/OrdoPrecedenceGrammar.y
  ${ORDO_GENERATED_DIR}/OrdoPrecedenceGrammar.cpp
  DEFINES_FILE ${ORDO_GENERATED_DIR}/OrdoPrecedenceGrammar.hpp
  COMPILE_FLAGS "-Wall -Werror")

target_sources(ordo_frontend PRIVATE ${BISON_OrdoGrammar_OUTPUTS} ${BISON_OrdoPrecedenceGrammar_OUTPUTS}
  ${FLEX_OrdoScanner_OUTPUTS})
# OrdoParser.cpp includes the generated headers.
set_source_files_properties(${ORDO_FRONTEND_DIR}/OrdoParser.cpp PROPERTIES
  OBJECT_DEPENDS "${ORDO_GENERATED_DIR}/OrdoGrammar.hpp;${ORDO_GENERATED_DIR}/OrdoPrecedenceGrammar.hpp;${ORDO_GENERATED_DIR}/OrdoScanner.hpp")
# Flex defines its fatal-error handler even when the scanner replaces it.
set_source_files_properties(${FLEX_OrdoScanner_OUTPUTS} PROPERTIES COMPILE_OPTIONS "-Wno-unused-function")
