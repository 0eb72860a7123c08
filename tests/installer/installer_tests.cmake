# The installer tests: the setup file installed and removed, silently and through its pages, in
# a fresh copy of the build's Wine prefix (run_in_fresh_prefix.sh); and the release signed with
# the trust tests' test certificate. They need the installer target (makensis).
if(NOT TARGET installer)
  return()
endif()

add_executable(installer_tests ${CMAKE_CURRENT_SOURCE_DIR}/installer/installer_test.cpp)
target_link_libraries(installer_tests PRIVATE kelvo_platform kelvo_test_support gtest_main)
target_include_directories(installer_tests PRIVATE ${CMAKE_BINARY_DIR}/generated)
add_dependencies(installer_tests installer)

set(runner ${CMAKE_CURRENT_SOURCE_DIR}/installer/run_in_fresh_prefix.sh)
add_test(NAME installer
  COMMAND ${KELVO_BASH} ${runner} --build ${CMAKE_BINARY_DIR} --setup ${KELVO_SETUP}
          $<TARGET_FILE:installer_tests> --gtest_color=no)
set_tests_properties(installer PROPERTIES RUN_SERIAL TRUE TIMEOUT 900)

if(TARGET trust_signed_fixtures)
  add_dependencies(installer_tests trust_signed_fixtures)
  add_test(NAME installer_signed
    COMMAND ${KELVO_BASH} ${runner} --build ${CMAKE_BINARY_DIR} --signed
            --pki ${KELVO_TRUST_FIXTURES_DIR} --version ${PROJECT_VERSION}
            $<TARGET_FILE:installer_tests> --gtest_filter=Installation.SignedRelease*
            --gtest_color=no)
  set_tests_properties(installer_signed PROPERTIES RUN_SERIAL TRUE TIMEOUT 900)
endif()
