// One run of the program, from the banner to the closing screen.
#pragma once

#include "console/console.h"
#include "driver/options.h"

namespace talvor {

// Returns the exit status: 0 for a normal run, 255 for a fatal failure.
int run_talvor(console& con, const options& opts);

}  // namespace talvor
