// write_fixture_show DIR: writes the small fixture show (seven scenes and a module) into DIR,
// for the player's smoke test when the generated default show is not there.
#include <cstdio>

#include "support/fixture_show.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_fixture_show DIR\n");
        return 2;
    }
    if (!player::test::writeFixtureShow(argv[1])) {
        std::fprintf(stderr, "write_fixture_show: cannot write the show into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
