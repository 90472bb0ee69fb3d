# Parser fuzz target; its smoke run starts from the seed texts in testdata/fuzz.
tuvo_add_fuzz(json_parse SOURCES ${CMAKE_CURRENT_LIST_DIR}/json_parse_fuzz.cpp LIBS tuvo::core LABELS core
              CORPUS ${CMAKE_CURRENT_LIST_DIR}/testdata/fuzz)
