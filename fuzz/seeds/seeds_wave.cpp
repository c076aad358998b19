// Seeds for the wave check: 16-bit mono and stereo waves, and one with an odd-sized chunk before its
// data.
#include <string>
#include <vector>

#include "tests/cantrel/AudioFiles.h"
#include "tests/support/writer/GameWriter.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string dir = std::string(argv[1]) + "/";
    using namespace cantrel_test;
    writer::WriteBytes(dir + "mono.wav", SineWav(0.01, 22050, 440, 0.5));
    writer::WriteBytes(dir + "stereo.wav", MakeWav(std::vector<int16_t>(64, 900), 11025, 2));
    Bytes listed = MakeWav(std::vector<int16_t>(16, -300), 8000, 1);
    Bytes list;
    PutTag(list, "LIST");
    Put32(list, 5);
    list.insert(list.end(), {'I', 'N', 'F', 'O', 'x', 0});
    listed.insert(listed.begin() + 12, list.begin(), list.end());
    listed[4] = static_cast<uint8_t>(listed.size() - 8);
    writer::WriteBytes(dir + "listed.wav", listed);
    return 0;
}
