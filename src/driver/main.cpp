// talvor <log directory> <output base name>
#include "console/terminal.h"
#include "driver/run.h"

int main(int argc, char** argv) {
    talvor::console con;
    talvor::start_console(con);
    int status = talvor::run_talvor(con, argc, argv);
    talvor::stop_console(con);
    return status;
}
