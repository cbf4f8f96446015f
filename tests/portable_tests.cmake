# The unit tests that need no POSIX, with the helpers' portable part: both
# builds run them (tests/CMakeLists.txt, tests/windows/CMakeLists.txt).
set(PORTABLE_UNIT_TESTS
  console_test.cpp
  cp437_test.cpp
  description_reader_test.cpp
  frame_test.cpp
  fuzz_regression_test.cpp
  info_test.cpp
  input_decoder_test.cpp
  item_test.cpp
  menu_test.cpp
  path_field_test.cpp
  pix_test.cpp
  test_support.cpp
  virtual_console.cpp
)
