// talvor <log directory> <output base name>
#include <unistd.h>

#include <string>

#include "console/terminal.h"
#include "driver/run.h"
#include "driver/usage.h"

int main(int argc, char** argv) {
    if (std::string info = talvor::information_request(argc, argv); !info.empty()) {
        return ::write(1, info.data(), info.size()) == static_cast<ssize_t>(info.size()) ? 0 : 1;
    }
    talvor::console con;
    talvor::start_console(con);
    int status = talvor::run_talvor(con, argc, argv);
    talvor::stop_console(con);
    return status;
}
