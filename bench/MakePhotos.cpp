// Makes COUNT photos for bench/extended.py: FOLDER/photoNNNNNN.jpg, each a JPEG whose EXIF gives
// a capture date (one a minute, in an order unlike the names'), padded after its image data to
// SIZE bytes, so that a reader that read whole files would show. Usage: make_photos FOLDER COUNT
// SIZE
#include <exiv2/exiv2.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string folder = argv[1];
    const int count = std::atoi(argv[2]);
    const long size = std::atol(argv[3]);
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/photo%06d.jpg", i);
        const std::string path = folder + name;
        auto image = Exiv2::ImageFactory::create(Exiv2::ImageType::jpeg, path);
        const int minute = (i * 7919) % (count > 0 ? count : 1);  // a shuffled order
        char when[32];
        std::snprintf(when, sizeof when, "2024:07:%02d %02d:%02d:00", 1 + minute / 1440,
                      minute / 60 % 24, minute % 60);
        Exiv2::ExifData exif;
        exif["Exif.Photo.DateTimeOriginal"] = std::string(when);
        image->setExifData(exif);
        image->writeMetadata();
        std::ofstream pad(path, std::ios::app | std::ios::binary);
        const std::string filler(4096, '\x5a');
        for (long written = image->io().size(); written < size; written += 4096) pad << filler;
    }
    return 0;
}
