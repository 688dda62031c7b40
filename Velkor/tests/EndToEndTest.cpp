// From a file to pixels: media made by the ffmpeg command line in every pixel format
// the decoder hands out, decoded by libOrvane, laid out in pixel buffers, drawn through
// libVelkor with a host shader and libOrvane's colour matrix on a headless EGL context,
// read back and compared with the same frame converted to RGB by the ffmpeg command line.
#include <cmath>
#include <cstdio>

#include "MediaTools.h"
#include "OrvaneColor.h"
#include "OrvaneDecode.h"
#include "VelkorDraw.h"

using namespace velkortest;

namespace {

// The host's shaders: the render system draws what these say, nothing more.
const char* kVideoVertexSource = R"(#version 150 core
in vec2 position;
in vec2 source;
out vec2 lumaCoord;
void main() {
    lumaCoord = source;
    gl_Position = vec4(position, 0.0, 1.0);
}
)";

// Chroma is sited centred between its luma samples, so a luma position scaled by the
// subsampling lands on the chroma grid; clamping at the edges repeats the last sample.
const char* kVideoPixelSource = R"(#version 150 core
uniform sampler2DRect planeY;
uniform sampler2DRect planeU;
uniform sampler2DRect planeV;
uniform mat4 yuvToRgb;
uniform vec2 chromaScale;
uniform int interleaved;
uniform float sampleScale;
in vec2 lumaCoord;
out vec4 color;
void main() {
    vec2 c = lumaCoord * chromaScale;
    float y = texture(planeY, lumaCoord).r;
    vec2 uv = interleaved != 0 ? texture(planeU, c).rg : vec2(texture(planeU, c).r, texture(planeV, c).r);
    // Rows of the matrix arrive as columns; their fourth entries are the offsets.
    vec3 yuv = vec3(y, uv) * sampleScale + vec3(yuvToRgb[0][3], yuvToRgb[1][3], yuvToRgb[2][3]);
    vec3 rgb = vec3(dot(yuvToRgb[0].xyz, yuv), dot(yuvToRgb[1].xyz, yuv), dot(yuvToRgb[2].xyz, yuv));
    color = vec4(clamp(rgb, 0.0, 1.0), 1.0);
}
)";

struct Source {
    const char* name;
    int width, height;
    const char* avFormat;  // -pix_fmt of the generated file
    const char* matrix;    // -colorspace
    const char* range;     // -color_range
    ChromaLayout layout;   // Interleaved: handed to the renderer as NV12 / P010
    int rotation;          // clockwise degrees of display written into the display matrix
    double minPsnr;
};

constexpr ChromaLayout P = ChromaLayout::Planar, I = ChromaLayout::Interleaved;

const Source kSources[] = {
    {"I420_BT709_limited", 320, 240, "yuv420p", "bt709", "tv", P, 0, 40},
    {"I420_BT601_full_odd", 321, 241, "yuv420p", "bt470bg", "pc", P, 0, 40},
    {"NV12_BT709_limited_odd", 321, 241, "yuv420p", "bt709", "tv", I, 0, 40},
    {"NV12_BT601_full", 320, 240, "yuv420p", "bt470bg", "pc", I, 0, 40},
    {"I420P10_BT709_limited_odd", 321, 241, "yuv420p10le", "bt709", "tv", P, 0, 35},
    {"I420P10_BT601_full", 320, 240, "yuv420p10le", "bt470bg", "pc", P, 0, 35},
    {"P010_BT709_limited_odd", 321, 241, "yuv420p10le", "bt709", "tv", I, 0, 35},
    {"I422_BT709_limited_odd", 321, 241, "yuv422p", "bt709", "tv", P, 0, 40},
    {"I422_BT601_full", 320, 240, "yuv422p", "bt470bg", "pc", P, 0, 40},
    {"I444_BT601_limited_odd", 321, 241, "yuv444p", "bt470bg", "tv", P, 0, 40},
    {"I444_BT709_full", 320, 240, "yuv444p", "bt709", "pc", P, 0, 40},
    {"rotated90_I420_BT709", 320, 240, "yuv420p", "bt709", "tv", P, 90, 40},
    {"rotated180_I420_BT709", 320, 240, "yuv420p", "bt709", "tv", P, 180, 40},
    {"rotated270_I444_BT601_odd", 321, 241, "yuv444p", "bt470bg", "tv", P, 270, 40},
};

// What the decoder is expected to hand out for a generated format.
struct FrameKind {
    int colorFormat;
    int bits;
};

FrameKind ExpectedFrame(const std::string& avFormat) {
    if (avFormat == "yuv420p10le") return {zq::md::VFC_YUV420P, 10};
    if (avFormat == "yuv422p") return {zq::md::VFC_YUV422P, 8};
    if (avFormat == "yuv444p") return {zq::md::VFC_YUV444P, 8};
    return {zq::md::VFC_YUV420P, 8};
}

// Where the host's shader reads: matrix, range, chroma scale and sample scale of a buffer.
struct ShaderInputs {
    float yuvToRgb[32];
    float chromaScale[2];
    int32_t interleaved;
    float sampleScale;
};

// matrixCode is the decoder's colour matrix code, as GetColorTransformMatrix takes it.
ShaderInputs InputsFor(const ZQPixelBuffer* b, unsigned matrixCode, bool fullRange) {
    ShaderInputs in{};
    bool tenBit = b->format == ZQ_PIXEL_FORMAT_I420P10LE || b->format == ZQ_PIXEL_FORMAT_P010;
    unsigned info[2] = {matrixCode, 0};
    ColorMatrices()(info, tenBit ? 10 : 8, 0, in.yuvToRgb);
    if (fullRange) {
        // The matrix expands video levels; full-range samples only need the chroma zero.
        float s = in.yuvToRgb[0];
        for (int row = 0; row < 3; ++row) {
            in.yuvToRgb[4 * row] /= s;
            in.yuvToRgb[4 * row + 1] *= 224.0f / 255.0f;
            in.yuvToRgb[4 * row + 2] *= 224.0f / 255.0f;
        }
        in.yuvToRgb[3] = 0;
    }
    bool halfWidth = b->format != ZQ_PIXEL_FORMAT_I444;
    bool halfHeight = halfWidth && b->format != ZQ_PIXEL_FORMAT_I422;
    in.chromaScale[0] = halfWidth ? 0.5f : 1.0f;
    in.chromaScale[1] = halfHeight ? 0.5f : 1.0f;
    in.interleaved = b->format == ZQ_PIXEL_FORMAT_NV12 || b->format == ZQ_PIXEL_FORMAT_P010;
    in.sampleScale = b->format == ZQ_PIXEL_FORMAT_I420P10LE ? 65535.0f / 1023.0f
                     : b->format == ZQ_PIXEL_FORMAT_P010    ? 65535.0f / 65472.0f
                                                            : 1.0f;
    return in;
}

// Source-picture coordinates of the view's corners for a clockwise display turn.
void SourceCorners(int theta, float w, float h, float out[8]) {
    // Corners in kQuad order: view (0,0), (W,0), (0,H), (W,H), top row first.
    const float view[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    float ow = (theta == 90 || theta == 270) ? h : w, oh = (theta == 90 || theta == 270) ? w : h;
    for (int i = 0; i < 4; ++i) {
        float ox = view[i][0] * ow, oy = view[i][1] * oh, sx = ox, sy = oy;
        if (theta == 90) sx = oy, sy = h - ox;
        if (theta == 180) sx = w - ox, sy = h - oy;
        if (theta == 270) sx = w - oy, sy = ox;
        out[2 * i] = sx;
        out[2 * i + 1] = sy;
    }
}

struct Comparison {
    double psnr = 0;
    double worstRowPsnr = 1e9, worstColumnPsnr = 1e9;
    int worstRow = -1, worstColumn = -1;
};

double Psnr(double squaredError, double samples) {
    double mse = squaredError / samples;
    return mse <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// RGBA from the back buffer (top row first, as drawn) against packed RGB24.
Comparison Compare(const BackBuffer& got, const std::vector<uint8_t>& reference) {
    Comparison c;
    int w = got.width, h = got.height;
    std::vector<double> rows(size_t(h), 0), columns(size_t(w), 0);
    double total = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba p = got.at(x, y);
            const uint8_t* r = &reference[(size_t(y) * w + x) * 3];
            double e = double(p.r - r[0]) * (p.r - r[0]) + double(p.g - r[1]) * (p.g - r[1]) +
                       double(p.b - r[2]) * (p.b - r[2]);
            rows[size_t(y)] += e;
            columns[size_t(x)] += e;
            total += e;
        }
    c.psnr = Psnr(total, double(w) * h * 3);
    for (int y = 0; y < h; ++y)
        if (double p = Psnr(rows[size_t(y)], w * 3.0); p < c.worstRowPsnr) c.worstRowPsnr = p, c.worstRow = y;
    for (int x = 0; x < w; ++x)
        if (double p = Psnr(columns[size_t(x)], h * 3.0); p < c.worstColumnPsnr) c.worstColumnPsnr = p, c.worstColumn = x;
    return c;
}

}  // namespace

class EndToEnd : public ::testing::TestWithParam<Source> {};

TEST_P(EndToEnd, DecodedFrameDrawsLikeTheFfmpegConversion) {
    const Source& s = GetParam();
    ASSERT_NE(ColorMatrices(), nullptr) << "libOrvane.so or its GetColorTransformMatrix is missing";
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());

    // The picture, made in YUV with the matrix and range its tags declare.
    std::string made = dir.file("source.mkv");
    std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
    std::string matrixName = std::string(s.matrix) == "bt709" ? "bt709" : "bt601";
    ASSERT_TRUE(RunProgram({"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                     "testsrc2=size=" + size + ":rate=25,format=rgb24", "-frames:v", "1", "-vf",
                     "scale=out_color_matrix=" + matrixName + ":out_range=" + s.range + ",format=" + s.avFormat,
                     "-c:v", "ffv1", "-colorspace", s.matrix, "-color_range", s.range, made}));
    std::string media = made;
    if (s.rotation != 0) {
        media = dir.file("rotated.mov");
        ASSERT_TRUE(RemuxWithRotation(made, media, s.rotation));
    }

    // The reference: the ffmpeg command line's own RGB of the same frame, read as stored
    // (no turn for display). Chroma is brought to the luma grid plane by plane, only along
    // the axes it is subsampled on, centred on its luma samples as the renderer places it
    // and exact at odd sizes; zscale then converts with the tagged matrix and range, and
    // the display turn is applied to the RGB picture, where turning moves no chroma.
    std::string fmt = s.avFormat;
    bool tenBit = fmt == "yuv420p10le";
    bool halfHeight = fmt == "yuv420p" || tenBit;
    std::string sx = fmt == "yuv444p" ? "iw" : "2*iw", sy = halfHeight ? "2*ih" : "ih";
    std::string upsample = "scale=" + sx + ":" + sy + ":flags=bilinear:in_range=pc:out_range=pc,crop=" +
                           std::to_string(s.width) + ":" + std::to_string(s.height) + ":0:0,setsar=1";
    std::string zMatrix = matrixName == "bt709" ? "709" : "170m";
    std::string zRange = std::string(s.range) == "tv" ? "limited" : "full";
    std::string turn = s.rotation == 90    ? ",transpose=clock"
                       : s.rotation == 180 ? ",hflip,vflip"
                       : s.rotation == 270 ? ",transpose=cclock"
                                           : "";
    std::string graph = "[0:v]setsar=1,extractplanes=y+u+v[y][u][v];[u]" + upsample + "[uu];[v]" + upsample +
                        "[vv];[y][uu][vv]mergeplanes=0x001020:" + (tenBit ? "yuv444p10le" : "yuv444p") +
                        ",zscale=matrixin=" + zMatrix + ":rangein=" + zRange +
                        ":range=full,format=gbrp,format=rgb24" + turn + "[out]";
    std::string referencePath = dir.file("reference.rgb");
    ASSERT_TRUE(RunProgram({"ffmpeg", "-v", "error", "-nostdin", "-y", "-noautorotate", "-i", media,
                            "-filter_complex", graph, "-map", "[out]", "-frames:v", "1", "-f", "rawvideo",
                            referencePath}));
    std::vector<uint8_t> reference = ReadAll(referencePath);

    // The frame as the decoder hands it out, in the format that was made.
    DecodedPicture picture;
    ASSERT_TRUE(DecodeFirstFrame(media, s.layout, picture)) << picture.error;
    FrameKind expected = ExpectedFrame(fmt);
    EXPECT_EQ(picture.colorFormat, expected.colorFormat);
    EXPECT_EQ(picture.bitsPerChannel, expected.bits);
    EXPECT_EQ(picture.info.bitsPerChannel, expected.bits);
    ZQPixelBuffer* buffer = picture.buffer;
    ASSERT_EQ(buffer->width, s.width);
    ASSERT_EQ(buffer->height, s.height);
    unsigned matrixCode = unsigned(picture.info.matrix);
    EXPECT_EQ(matrixCode, matrixName == "bt709" ? 2u : 1u);  // the tag the file carries
    int theta = picture.info.rotation;
    EXPECT_EQ(theta, s.rotation);  // the clockwise turn for display
    int outW = (theta == 90 || theta == 270) ? s.height : s.width;
    int outH = (theta == 90 || theta == 270) ? s.width : s.height;
    ASSERT_EQ(reference.size(), size_t(outW) * outH * 3);
    // The decoder's video information carries no range: the host uses the one it made.
    bool fullRange = std::string(s.range) == "pc";

    RenderSystemHolder r;
    ASSERT_TRUE(r.make(0, rs::ViewKind_OffscreenSurfaceless, outW, outH));
    rs::IShader* vertex = Compile(r.rs, rs::ShaderType_Vertex, kVideoVertexSource);
    rs::IShader* pixel = Compile(r.rs, rs::ShaderType_Pixel, kVideoPixelSource);
    ASSERT_TRUE(vertex && pixel);
    auto* v = static_cast<rs::IVertexShader*>(vertex);
    v->setVertexNum(4);
    v->setValue("position", const_cast<float*>(kQuad), sizeof kQuad);
    float corners[8];
    SourceCorners(theta, float(s.width), float(s.height), corners);
    v->setValue("source", corners, sizeof corners);

    ShaderInputs in = InputsFor(buffer, matrixCode, fullRange);
    pixel->setMatrix("yuvToRgb", in.yuvToRgb, false);
    pixel->setValue("chromaScale", in.chromaScale, sizeof in.chromaScale);
    pixel->setValue("interleaved", &in.interleaved, sizeof in.interleaved);
    pixel->setValue("sampleScale", &in.sampleScale, sizeof in.sampleScale);

    rs::ITexture* texture = r.rs->createTexture();
    ASSERT_TRUE(texture->createFromSharedHandle(buffer));
    const char* planeNames[3] = {"planeY", "planeU", "planeV"};
    int points[3];
    for (int p = 0; p < buffer->plane_count; ++p) {
        points[p] = pixel->getResourceBindingPoint(planeNames[p], nullptr);
        texture->bindEx(rs::ShaderType_Pixel, points[p], p);
    }
    vertex->apply();
    pixel->apply();
    DrawQuad(r.rs);

    BackBuffer drawn = BackBuffer::read(r.rs);
    Comparison c = Compare(drawn, reference);
    printf("[ PSNR     ] %-28s %.2f dB (worst row %d: %.2f dB, worst column %d: %.2f dB)\n", s.name, c.psnr,
           c.worstRow, c.worstRowPsnr, c.worstColumn, c.worstColumnPsnr);
    EXPECT_GE(c.psnr, s.minPsnr);
    // A seam, a skewed row or a lost edge shows as one row or column far worse than the rest.
    EXPECT_GE(c.worstRowPsnr, s.minPsnr - 8) << "row " << c.worstRow;
    EXPECT_GE(c.worstColumnPsnr, s.minPsnr - 8) << "column " << c.worstColumn;

    for (int p = 0; p < buffer->plane_count; ++p) texture->unbind(rs::ShaderType_Pixel, points[p]);
    texture->release();
    vertex->release();
    pixel->release();
}

INSTANTIATE_TEST_SUITE_P(PixelFormats, EndToEnd, ::testing::ValuesIn(kSources),
                         [](const ::testing::TestParamInfo<Source>& i) { return std::string(i.param.name); });
