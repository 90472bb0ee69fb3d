# Request parser fuzz target; its smoke run starts from the seed requests in testdata/fuzz.
tuvo_add_fuzz(http_request SOURCES ${CMAKE_CURRENT_LIST_DIR}/http_request_parser_fuzz.cpp LIBS tuvo::core LABELS core
              CORPUS ${CMAKE_CURRENT_LIST_DIR}/testdata/fuzz)
