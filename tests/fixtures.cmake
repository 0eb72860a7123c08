# Fixture programs of the trust tests: small executables with version resources, built by this
# project, and signed copies of them made on the host with openssl and osslsigncode. They go to
# <build>/tests/trust_fixtures, where the tests look for them beside their own executable.

set(KELVO_TRUST_FIXTURES_DIR ${CMAKE_CURRENT_BINARY_DIR}/trust_fixtures)
set(fixture_src ${CMAKE_CURRENT_SOURCE_DIR}/trust/fixtures)

set(fixture_targets)
foreach(name IN ITEMS publisher intel product_only two_languages other_language long_text)
  add_executable(fixture_${name} ${fixture_src}/fixture_app.c ${fixture_src}/${name}.rc)
  set_target_properties(fixture_${name} PROPERTIES
    OUTPUT_NAME ${name}
    RUNTIME_OUTPUT_DIRECTORY ${KELVO_TRUST_FIXTURES_DIR})
  list(APPEND fixture_targets fixture_${name})
endforeach()

find_program(KELVO_OPENSSL openssl)
find_program(KELVO_OSSLSIGNCODE osslsigncode)
find_program(KELVO_BASH bash)
if(KELVO_OPENSSL AND KELVO_OSSLSIGNCODE AND KELVO_BASH)
  set(stamp ${KELVO_TRUST_FIXTURES_DIR}/signed_fixtures.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${KELVO_BASH} ${fixture_src}/make_signed_fixtures.sh ${KELVO_TRUST_FIXTURES_DIR}
            $<TARGET_FILE:fixture_publisher> $<TARGET_FILE:fixture_intel>
            $<TARGET_FILE:fixture_product_only>
    DEPENDS ${fixture_src}/make_signed_fixtures.sh fixture_publisher fixture_intel
            fixture_product_only
    COMMENT "Signing the trusted-publisher test programs"
    VERBATIM)
  add_custom_target(trust_signed_fixtures DEPENDS ${stamp})
  list(APPEND fixture_targets trust_signed_fixtures)
else()
  message(WARNING "openssl or osslsigncode not found: the trusted-publisher tests will be skipped")
endif()

if(TARGET trust_tests)
  add_dependencies(trust_tests ${fixture_targets})
endif()
