# Whole runs. Included by bench/CMakeLists.txt.
# A digest of the screen model after every line of a run, to hold two builds against each other.
add_executable(model_trace ${CMAKE_CURRENT_LIST_DIR}/model_trace.cpp)
target_link_libraries(model_trace PRIVATE talvor_driver)
