// The texture set: the background picture and the reflection map, each uploaded three times
// with different filtering. textures[image + 2 * filter]: image 0 "BG.bmp", image 1
// "Reflect.bmp"; filter 0 nearest, 1 linear, 2 mipmapped.
#include "scene/scene.h"

#include <GL/glu.h>

#include <cstdio>
#include <cstdlib>

namespace viewer {

namespace {

// A picture that could not be loaded: the reader's reason, with the picture's name in front
// ("BG.bmp: <the reader's reason>"), becomes the recorded reason.
ImageRecord* NoteImageFailure(const char* fileName)
{
    RecordFailure("%s: %s", fileName, LastFailure());
    return nullptr;
}

}  // namespace

ImageRecord* LoadImageFile(const char* fileName)
{
    if (fileName == nullptr) return nullptr;

    // A missing file is an expected outcome (the caller reports the failed set), so the file is
    // only looked at first, and nothing is reported here. NOTE: only a regular file counts, and
    // the look never waits: a named pipe under the picture's name would make a plain fopen wait
    // for a writer forever.
    FILE* file = OpenRegularFile(fileName);
    if (file == nullptr) return NoteImageFailure(fileName);
    std::fclose(file);

    // Reading clears the reason when the picture loads.
    ImageRecord* image = ReadBmpFile(fileName);
    if (image == nullptr) return NoteImageFailure(fileName);
    return image;
}

namespace {

// Uploads one picture as level 0 of the bound texture, or as a whole mipmap chain.
void UploadImage(const ImageRecord* image, bool mipmapped)
{
    // The picture rows are packed end to end (3 bytes per pixel, no padding). With GL's default
    // unpack alignment of 4, a width whose row is not a multiple of 4 bytes would make GL read
    // each row from the wrong place and run past the end of the buffer, so the rows are
    // described as byte-aligned for the upload and the caller's setting is put back afterwards.
    GLint savedAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &savedAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (mipmapped) {
        gluBuild2DMipmaps(GL_TEXTURE_2D, 3, image->width, image->height, GL_RGB, GL_UNSIGNED_BYTE,
                          image->pixels);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, 3, image->width, image->height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                     image->pixels);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, savedAlignment);
}

void ReleaseImage(ImageRecord* image)
{
    if (image == nullptr) return;
    std::free(image->pixels);
    std::free(image);
}

}  // namespace

bool LoadTextureSet()
{
    ImageRecord* TextureImage[2] = {nullptr, nullptr};
    bool result = false;

    TextureImage[0] = LoadImageFile("BG.bmp");
    if (TextureImage[0] != nullptr) TextureImage[1] = LoadImageFile("Reflect.bmp");

    if (TextureImage[0] != nullptr && TextureImage[1] != nullptr) {
        result = true;
        glGenTextures(6, textures);

        for (int image = 0; image < 2; ++image) {
            glBindTexture(GL_TEXTURE_2D, textures[image]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            UploadImage(TextureImage[image], false);

            glBindTexture(GL_TEXTURE_2D, textures[image + 2]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            UploadImage(TextureImage[image], false);

            glBindTexture(GL_TEXTURE_2D, textures[image + 4]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
            UploadImage(TextureImage[image], true);
        }
    }

    // The pictures are no longer needed once GL holds copies; a picture loaded before a failure
    // is released as well.
    ReleaseImage(TextureImage[0]);
    ReleaseImage(TextureImage[1]);

    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    return result;
}

}  // namespace viewer
