// relay_modbus_server: an independent Modbus RTU server (libmodbus) on a serial device, for the
// conformance test of the relay link's standard functions.
//
//   relay_modbus_server DEVICE ADDRESS
//
// Holding register i starts as 0x1000 + i and input register i as 0x2000 + i (i < 1000); coils
// alternate on and off. Prints "ready" once it listens; ends on SIGTERM or when the line hangs up.

#include <modbus.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: relay_modbus_server DEVICE ADDRESS\n");
        return 2;
    }
    modbus_t* ctx = modbus_new_rtu(argv[1], 9600, 'N', 8, 1);
    if (!ctx || modbus_set_slave(ctx, std::atoi(argv[2])) != 0 || modbus_connect(ctx) != 0) {
        std::fprintf(stderr, "relay_modbus_server: %s\n", modbus_strerror(errno));
        return 1;
    }
    modbus_mapping_t* map = modbus_mapping_new(1000, 0, 1000, 1000);
    for (int i = 0; i < 1000; ++i) {
        map->tab_registers[i] = static_cast<uint16_t>(0x1000 + i);
        map->tab_input_registers[i] = static_cast<uint16_t>(0x2000 + i);
        map->tab_bits[i] = static_cast<uint8_t>(i % 2 == 0);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
    for (;;) {
        const int rc = modbus_receive(ctx, query);
        if (rc > 0) {
            modbus_reply(ctx, query, rc, map);
        } else if (rc < 0 && errno != EMBBADCRC && errno != EMBBADDATA && errno != ETIMEDOUT &&
                   errno != EINTR && errno != EMBBADSLAVE) {
            break;  // the line is gone
        }
    }
    modbus_mapping_free(map);
    modbus_close(ctx);
    modbus_free(ctx);
    return 0;
}
