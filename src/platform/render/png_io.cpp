/*
 * Writes and reads 8-bit RGBA PNG pictures through libpng, and lets a screenshot replace an
 * earlier one but not some other file. writeShotPng asks isGamePicture about whatever holds the
 * target name, has writePng fill a temporary file beside it, then renames that file into place.
 * writePng stores a text mark in its output and isGamePicture searches for the same bytes, so the
 * two must change together. Failures return false with a message in `error`; libpng's own errors
 * arrive by a jump back into writePng or readPng.
 */
#include "platform/render/png_io.h"

#include "platform/bounded_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sm {

namespace {

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};

// libpng reports errors by longjmp; the handlers keep the message and jump back.
void onPngError(png_structp png, png_const_charp message) {
    // The pointer is the `pngError` string that writePng or readPng gave when creating the struct.
    auto* err = static_cast<std::string*>(png_get_error_ptr(png));
    if (err) *err = message;
    png_longjmp(png, 1);
}
// Passing an empty handler keeps libpng from printing warnings to stderr, as its default one does.
void onPngWarning(png_structp, png_const_charp) {}

constexpr std::uintmax_t kMaxPictureBytes = 64u << 20;
// Changing the key or the mark makes shots already on disk unrecognised, so writeShotPng would
// refuse to replace them.
constexpr const char* kGamePictureKey = "Software";
constexpr const char* kGamePictureMark = "sketchmobile";

} // namespace

bool isGamePicture(const std::string& path) {
    struct stat st{};
    // lstat does not follow links, so a symbolic link is not a regular file here and gives false.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // The path may change after the lstat: O_NOFOLLOW refuses a link, and O_NONBLOCK keeps the
    // open from waiting on a FIFO.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    // The mark is a text chunk written before the pixels, within the first bytes of the file.
    std::string head(4096, '\0');
    const ssize_t n = ::read(fd, head.data(), head.size());
    ::close(fd);
    // Covers a failed read (-1) as well as a file shorter than the 8-byte PNG signature.
    if (n < 8) return false;
    head.resize(static_cast<size_t>(n));
    // Chunk type, key, a zero byte, then the text: 4 + 8 + 1 + 12 = 25 bytes. The zero is added by
    // count because a "\0" literal would append nothing.
    const std::string chunk = std::string("tEXt") + kGamePictureKey + std::string(1, '\0') + kGamePictureMark;
    return png_sig_cmp(reinterpret_cast<png_const_bytep>(head.data()), 0, 8) == 0 &&
           head.find(chunk) != std::string::npos;
}

bool writeShotPng(const std::string& dir, const std::string& name, int width, int height,
                  const std::vector<uint8_t>& rgba, std::string& error) {
    const std::string path = (dir.empty() ? std::string(".") : dir) + "/" + name;
    struct stat st{};
    if (::lstat(path.c_str(), &st) == 0 && !isGamePicture(path)) {
        error = path + " is there and is not a picture the game wrote; left as it is";
        return false;
    }
    // Written beside it under a new name and renamed over it: a link or a file that appears at the
    // name meanwhile is replaced as a name, never written through.
    const std::string temp = (dir.empty() ? std::string(".") : dir) + "/." + name.substr(0, 200) + "." +
                             std::to_string(::getpid()) + ".tmp";
    // O_EXCL fails if the temporary name is already taken. The descriptor is closed at once
    // because writePng opens the file again by name.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    if (!writePng(temp, width, height, rgba, error)) {
        ::unlink(temp.c_str());
        error = "cannot write " + path + ": " + error;
        return false;
    }
    // Both names are in one directory, so the rename stays on one file system and swaps the whole
    // picture in a single step.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        // The message is built before unlink, which could overwrite errno.
        error = "cannot write " + path + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error) {
    // Four bytes per pixel: a 2 x 3 picture needs exactly 24. The sign checks come first because a
    // negative size would turn huge in the casts.
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "no pixels to write to " + path;
        return false;
    }
    std::unique_ptr<FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
    if (!f) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string pngError;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &pngError, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory writing " + path;
        return false;
    }
    // Row pointers into `rgba`, top row first. They are built before setjmp, so a jump does not
    // skip the vector's destructor.
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] =
            const_cast<png_bytep>(&rgba[static_cast<size_t>(y) * static_cast<size_t>(width) * 4]);
    // setjmp gives 0 on the first pass; a later libpng error lands here again with 1.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "cannot write " + path + ": " + pngError;
        return false;
    }
    png_init_io(png, f.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The mark by which a later shot knows that it may replace this file.
    png_text mark{};
    // Must stay uncompressed, or isGamePicture would not find the text in the raw bytes.
    mark.compression = PNG_TEXT_COMPRESSION_NONE;
    mark.key = const_cast<png_charp>(kGamePictureKey);
    mark.text = const_cast<png_charp>(kGamePictureMark);
    // Set before png_write_info so that the mark is written ahead of the pixels.
    png_set_text(png, info, &mark, 1);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The last bytes may still sit in the stdio buffer, and FileCloser ignores fclose's result, so
    // a full disk has to be noticed here.
    if (std::fflush(f.get()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool readPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba,
             std::string& error) {
    // A picture the content holds; a device or a FIFO at its name is refused, not waited on.
    std::string reason;
    const int fd = openBoundedFile(path, kMaxPictureBytes, reason);
    std::unique_ptr<FILE, FileCloser> f(fd >= 0 ? ::fdopen(fd, "rb") : nullptr);
    if (!f) {
        // After a successful fdopen the FILE owns the descriptor; only when fdopen fails is it
        // closed by hand.
        if (fd >= 0) ::close(fd);
        error = "cannot read " + path + ": " + reason;
        return false;
    }
    unsigned char sig[8];
    if (std::fread(sig, 1, 8, f.get()) != 8 || png_sig_cmp(sig, 0, 8) != 0) {
        error = path + " is not a PNG file";
        return false;
    }
    std::string pngError;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &pngError, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory reading " + path;
        return false;
    }
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "cannot read " + path + ": " + pngError;
        return false;
    }
    png_init_io(png, f.get());
    // The signature check above already consumed these 8 bytes, so libpng must not expect them
    // again.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // Refuse absurd sizes before allocating: a damaged header must not exhaust memory.
    if (w == 0 || h == 0 || w > 16384 || h > 16384) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = path + ": image size out of range";
        return false;
    }
    const int type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    // These steps bring the colour types to 8-bit RGBA. A 4-bit grey pixel, for instance, widens
    // to one byte, gains an opaque 0xff alpha, and has its grey copied to three channels, making 4
    // bytes.
    if (depth == 16) png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_PALETTE)
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    // After png_read_update_info this is the converted row length. The rows below hold w * 4 bytes
    // each, so a longer one would overrun them.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = path + ": unsupported pixel format";
        return false;
    }
    pixels.resize(static_cast<size_t>(w) * h * 4);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = &pixels[static_cast<size_t>(y) * w * 4];
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    // The outputs are assigned only once the whole file has decoded, so a failed read leaves the
    // caller's values untouched.
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    rgba = std::move(pixels);
    return true;
}

} // namespace sm
