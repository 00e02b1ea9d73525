# The Ordo scanner and parser, generated from OrdoScanner.l and OrdoGrammar.y.
# Their symbols carry the prefix "ordo" so that other generated scanners and
# parsers can live in the same library.
set(ORDO_FRONTEND_DIR ${CMAKE_CURRENT_LIST_DIR})

bison_target(OrdoGrammar ${ORDO_FRONTEND_DIR}/OrdoGrammar.y
  ${ORDO_GENERATED_DIR}/OrdoGrammar.cpp
  DEFINES_FILE ${ORDO_GENERATED_DIR}/OrdoGrammar.hpp
  COMPILE_FLAGS "-Wall -Werror")
flex_target(OrdoScanner ${ORDO_FRONTEND_DIR}/OrdoScanner.l
  ${ORDO_GENERATED_DIR}/OrdoScanner.cpp
  DEFINES_FILE ${ORDO_GENERATED_DIR}/OrdoScanner.hpp)
add_flex_bison_dependency(OrdoScanner OrdoGrammar)

target_sources(ordo_frontend PRIVATE ${BISON_OrdoGrammar_OUTPUTS} ${FLEX_OrdoScanner_OUTPUTS})
# OrdoParser.cpp includes both generated headers.
set_source_files_properties(${ORDO_FRONTEND_DIR}/OrdoParser.cpp PROPERTIES
  OBJECT_DEPENDS "${ORDO_GENERATED_DIR}/OrdoGrammar.hpp;${ORDO_GENERATED_DIR}/OrdoScanner.hpp")
# Flex defines its fatal-error handler even when the scanner replaces it.
set_source_files_properties(${FLEX_OrdoScanner_OUTPUTS} PROPERTIES COMPILE_OPTIONS "-Wno-unused-function")
