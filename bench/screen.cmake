# Painting the live cells of the status screen. Included by bench/CMakeLists.txt.
add_executable(screen_bench ${CMAKE_CURRENT_LIST_DIR}/screen_bench.cpp)
target_link_libraries(screen_bench PRIVATE talvor_screen benchmark::benchmark benchmark::benchmark_main)
target_include_directories(screen_bench PRIVATE ${PROJECT_SOURCE_DIR}/src)
