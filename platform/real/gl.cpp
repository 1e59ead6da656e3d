// Sprite drawing over OpenGL 3.3 core (3.0 at the least): one shader, quads
// streamed through a ring of vertex memory with a fixed index buffer, blend
// modes as GL blend state, textures tagged with the context that made them.
#include "platform/real/gl.h"

#include <GL/glcorearb.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace wf::plat::real::gl {

namespace {

#define WF_GL_REQUIRED(X)                                                        \
    X(PFNGLGETSTRINGPROC, GetString)                                             \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                         \
    X(PFNGLENABLEPROC, Enable)                                                   \
    X(PFNGLDISABLEPROC, Disable)                                                 \
    X(PFNGLBLENDFUNCPROC, BlendFunc)                                             \
    X(PFNGLCOLORMASKPROC, ColorMask)                                             \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                           \
    X(PFNGLCLEARPROC, Clear)                                                     \
    X(PFNGLVIEWPORTPROC, Viewport)                                               \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                         \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                           \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                         \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                   \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                         \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                     \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                           \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                     \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                     \
    X(PFNGLCREATESHADERPROC, CreateShader)                                       \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                       \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                     \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                         \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                               \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                       \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                     \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                       \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                           \
    X(PFNGLBINDFRAGDATALOCATIONPROC, BindFragDataLocation)                       \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                         \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                       \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                             \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                     \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                           \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                           \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                             \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                             \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                             \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                 \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                 \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                           \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                           \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                           \
    X(PFNGLBUFFERDATAPROC, BufferData)                                           \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                     \
    X(PFNGLMAPBUFFERRANGEPROC, MapBufferRange)                                   \
    X(PFNGLUNMAPBUFFERPROC, UnmapBuffer)                                         \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                 \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                         \
    X(PFNGLDRAWRANGEELEMENTSBASEVERTEXPROC, DrawRangeElementsBaseVertex)         \
    X(PFNGLFENCESYNCPROC, FenceSync)                                             \
    X(PFNGLCLIENTWAITSYNCPROC, ClientWaitSync)                                   \
    X(PFNGLDELETESYNCPROC, DeleteSync)                                           \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                 \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                 \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                       \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                   \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                           \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)

struct GlFunctions {
#define WF_GL_MEMBER(type, name) type name = nullptr;
    WF_GL_REQUIRED(WF_GL_MEMBER)
    PFNGLBUFFERSTORAGEPROC BufferStorage = nullptr;  // GL 4.4: persistent mapping
#undef WF_GL_MEMBER
};

// The ring is cut into segments; a fence guards each one so the CPU never
// writes over vertices the GPU has not read yet.
constexpr int kSegmentQuads = 2048;
constexpr int kSegments = 4;
constexpr int kRingQuads = kSegmentQuads * kSegments;
constexpr int kQuadBytes = 4 * int(sizeof(Vertex));
// Quads per draw call. Every draw uses the same indices from 0, placed in
// the ring by its base vertex, and names the range they cover: a software
// driver such as llvmpipe then fetches and shades the draw's vertices in one
// run instead of passing each index through its vertex cache, but only while
// a draw has at most 4096 indices. That cache cost a third of the driver's
// work per sprite.
constexpr int kIndexQuads = 4096 / 6;
// Less room than this left in a segment: QuadSpace moves on to the next one
// rather than hand out a sliver that would cut a batch into many draws.
constexpr int kMinQuadSpace = 256;
// A frame that repeats the one on screen is not drawn again: an idle menu
// would otherwise have the driver fill and present every pixel 60 times a
// second for nothing. Frames of more quads than this are always drawn, as
// keeping a copy to compare with would cost more than it could save.
constexpr int kRepeatCheckQuads = 768;

// One step of a frame kept back until Present decides whether to send it.
struct FrameOp {
    int at = 0, quads = 0;  // quads == 0: a clear to `clear`
    GLuint name = 0;
    int blend = 0;
    uint32_t clear = 0;
};

bool operator==(const FrameOp& a, const FrameOp& b) {
    return a.quads == b.quads && a.name == b.name && a.blend == b.blend && a.clear == b.clear;
}

struct GlState {
    bool ready = false;
    GlFunctions f;
    GLuint program = 0, vao = 0, vbo = 0, ibo = 0, white = 0, fbo = 0;
    GLint uProj = -1, uAlphaRef = -1;
    bool persistent = false;
    unsigned char* mapped = nullptr;
    int ringPos = 0, segment = 0;
    GLsync fences[kSegments] = {};
    int blend = -1;
    GLuint bound = 0;
    int viewW = 0, viewH = 0;
    int maxTexture = 0;
    bool swizzle = false;  // GL 3.3: a texture's channels can be read as others
    float projW = 0, projH = 0;

    // This frame's steps not yet sent (only with the persistent ring, whose
    // vertices can be read back to compare), and the frame on screen.
    std::vector<FrameOp> pending;
    int pendingQuads = 0;
    bool frameSent = false;  // part of this frame has gone to the driver
    bool shownKnown = false; // shownOps and shownVertices are what is on screen
    std::vector<FrameOp> shownOps;
    std::vector<Vertex> shownVertices;
    uint64_t repeatsDropped = 0;
};

GlState g;
// Texture ids carry the context's generation in their top byte, so an id from
// a closed display is recognised as stale instead of naming a new texture.
uint32_t g_generation = 0;

TextureId Tag(GLuint name) { return (g_generation << 24) | name; }

GLuint NameOf(TextureId id) {
    if (id == 0 || (id >> 24) != g_generation) return 0;
    return id & 0xFFFFFFu;
}

const char* kVertexShader = R"(
in vec2 aPos;
in vec2 aUv;
in vec4 aColor;
uniform vec4 uProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos * uProj.xy + uProj.zw, 0.0, 1.0);
}
)";

const char* kFragmentShader = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform float uAlphaRef;
out vec4 fragColor;
void main() {
    vec4 c = texture(uTex, vUv) * vColor;
    if (c.a < uAlphaRef) discard;
    fragColor = c;
}
)";

GLuint Compile(GLenum kind, const char* version, const char* body, std::string& error) {
    GLuint shader = g.f.CreateShader(kind);
    const char* parts[2] = {version, body};
    g.f.ShaderSource(shader, 2, parts, nullptr);
    g.f.CompileShader(shader);
    GLint ok = 0;
    g.f.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        g.f.GetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string("shader does not compile: ") + log;
        g.f.DeleteShader(shader);
        return 0;
    }
    return shader;
}

bool BuildProgram(int version, std::string& error) {
    const char* header = version >= 33 ? "#version 330 core\n" : "#version 130\n";
    GLuint vs = Compile(GL_VERTEX_SHADER, header, kVertexShader, error);
    if (!vs) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, header, kFragmentShader, error);
    if (!fs) {
        g.f.DeleteShader(vs);
        return false;
    }
    g.program = g.f.CreateProgram();
    g.f.AttachShader(g.program, vs);
    g.f.AttachShader(g.program, fs);
    g.f.BindAttribLocation(g.program, 0, "aPos");
    g.f.BindAttribLocation(g.program, 1, "aUv");
    g.f.BindAttribLocation(g.program, 2, "aColor");
    g.f.BindFragDataLocation(g.program, 0, "fragColor");
    g.f.LinkProgram(g.program);
    g.f.DeleteShader(vs);
    g.f.DeleteShader(fs);
    GLint ok = 0;
    g.f.GetProgramiv(g.program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        g.f.GetProgramInfoLog(g.program, sizeof log, nullptr, log);
        error = std::string("shader does not link: ") + log;
        return false;
    }
    g.uProj = g.f.GetUniformLocation(g.program, "uProj");
    g.uAlphaRef = g.f.GetUniformLocation(g.program, "uAlphaRef");
    g.f.UseProgram(g.program);
    g.f.Uniform1i(g.f.GetUniformLocation(g.program, "uTex"), 0);
    g.f.Uniform1f(g.uAlphaRef, -1.0f);
    return true;
}

void BuildBuffers(int version) {
    g.f.GenVertexArrays(1, &g.vao);
    g.f.BindVertexArray(g.vao);

    // One quad more than a draw uses: llvmpipe takes its fast path only when
    // a draw's indices end before the end of the buffer.
    constexpr int kBufferQuads = kIndexQuads + 1;
    std::vector<uint16_t> indices(size_t(kBufferQuads) * 6);
    for (int q = 0; q < kBufferQuads; ++q) {
        const uint16_t v = uint16_t(q * 4);
        const uint16_t quad[6] = {v, uint16_t(v + 1), uint16_t(v + 2), v, uint16_t(v + 2), uint16_t(v + 3)};
        std::copy(quad, quad + 6, indices.begin() + q * 6);
    }
    g.f.GenBuffers(1, &g.ibo);
    g.f.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    g.f.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);

    g.f.GenBuffers(1, &g.vbo);
    g.f.BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    const GLsizeiptr bytes = GLsizeiptr(kRingQuads) * kQuadBytes;
    // WF_GL_NO_PERSISTENT_MAP lets a test exercise the path older drivers take.
    const char* noPersistent = std::getenv("WF_GL_NO_PERSISTENT_MAP");
    g.persistent = version >= 44 && g.f.BufferStorage && !(noPersistent && *noPersistent == '1');
    if (g.persistent) {
        const GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
        g.f.BufferStorage(GL_ARRAY_BUFFER, bytes, nullptr, access);
        g.mapped = static_cast<unsigned char*>(g.f.MapBufferRange(GL_ARRAY_BUFFER, 0, bytes, access));
        if (!g.mapped) {
            // Immutable storage cannot be resized: start over with a plain buffer.
            g.f.DeleteBuffers(1, &g.vbo);
            g.f.GenBuffers(1, &g.vbo);
            g.f.BindBuffer(GL_ARRAY_BUFFER, g.vbo);
            g.persistent = false;
        }
    }
    if (!g.persistent) g.f.BufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);

    const GLsizei stride = sizeof(Vertex);
    g.f.EnableVertexAttribArray(0);
    g.f.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
    g.f.EnableVertexAttribArray(1);
    g.f.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
    g.f.EnableVertexAttribArray(2);
    g.f.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, rgba)));
}

void WaitFence(GLsync& fence) {
    if (!fence) return;
    for (int tries = 0; tries < 10; ++tries) {
        GLenum r = g.f.ClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 100000000ull);
        if (r != GL_TIMEOUT_EXPIRED) break;
    }
    g.f.DeleteSync(fence);
    fence = nullptr;
}

void SendPending();

// Room for `n` quads (n <= kSegmentQuads) in the ring; returns the first quad.
int Reserve(int n) {
    if (g.persistent) {
        if (g.ringPos + n > (g.segment + 1) * kSegmentQuads) {
            SendPending();  // the fence must come after every draw of this segment
            const int next = (g.segment + 1) % kSegments;
            if (g.fences[g.segment]) g.f.DeleteSync(g.fences[g.segment]);
            g.fences[g.segment] = g.f.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            WaitFence(g.fences[next]);
            g.segment = next;
            g.ringPos = next * kSegmentQuads;
        }
    } else if (g.ringPos + n > kRingQuads) {
        // Orphan the storage: the driver keeps the old block for draws in flight.
        g.f.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(kRingQuads) * kQuadBytes, nullptr, GL_STREAM_DRAW);
        g.ringPos = 0;
    }
    const int at = g.ringPos;
    g.ringPos += n;
    return at;
}

void Upload(int at, const Vertex* vertices, int n) {
    const size_t bytes = size_t(n) * kQuadBytes;
    if (g.persistent) {
        std::memcpy(g.mapped + size_t(at) * kQuadBytes, vertices, bytes);
        return;
    }
    const GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT;
    void* dst = g.f.MapBufferRange(GL_ARRAY_BUFFER, GLintptr(at) * kQuadBytes, GLsizeiptr(bytes), access);
    if (!dst) return;
    std::memcpy(dst, vertices, bytes);
    g.f.UnmapBuffer(GL_ARRAY_BUFFER);
}

void DrawRingQuads(int at, int quads) {
    while (quads > 0) {
        const int n = std::min(quads, kIndexQuads);
        g.f.DrawRangeElementsBaseVertex(GL_TRIANGLES, 0, GLuint(n * 4 - 1), n * 6, GL_UNSIGNED_SHORT, nullptr, at * 4);
        at += n;
        quads -= n;
    }
}

void ApplyBlend(int blend) {
    if (blend == g.blend) return;
    g.blend = blend;
    float alphaRef = -1.0f;
    switch (blend) {
        case BLEND_MASK:
            g.f.Disable(GL_BLEND);
            alphaRef = 0.5f;
            break;
        case BLEND_SOLID: g.f.Disable(GL_BLEND); break;
        case BLEND_LIGHT:
            g.f.Enable(GL_BLEND);
            g.f.BlendFunc(GL_SRC_ALPHA, GL_ONE);
            break;
        case BLEND_SHADE:
            g.f.Enable(GL_BLEND);
            g.f.BlendFunc(GL_DST_COLOR, GL_ZERO);
            break;
        default:
            g.f.Enable(GL_BLEND);
            g.f.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            break;
    }
    g.f.Uniform1f(g.uAlphaRef, alphaRef);
}

// Plain-colour quads that are all opaque come out of alpha blending as
// exactly their own colour; unblended, llvmpipe writes them for far less
// (the title's backdrop covers the screen with them every frame).
int BlendFor(int blend, GLuint name, const Vertex* vertices, int quads) {
    if (blend != BLEND_ALPHA || name != g.white) return blend;
    uint32_t all = 0xffffffffu;
    for (int i = 0; i < quads * 4; ++i) all &= vertices[i].rgba;
    return (all >> 24) == 0xffu ? BLEND_SOLID : blend;
}

void Bind(GLuint name) {
    if (name == g.bound) return;
    g.f.BindTexture(GL_TEXTURE_2D, name);
    g.bound = name;
}

const Vertex* RingQuads(int at) { return reinterpret_cast<const Vertex*>(g.mapped + size_t(at) * kQuadBytes); }

void SendOp(const FrameOp& op) {
    if (op.quads == 0) {
        g.f.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        g.f.ClearColor(float(op.clear & 255) / 255.0f, float(op.clear >> 8 & 255) / 255.0f,
                       float(op.clear >> 16 & 255) / 255.0f, 1.0f);
        g.f.Clear(GL_COLOR_BUFFER_BIT);
        g.f.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        return;
    }
    ApplyBlend(op.blend);
    Bind(op.name);
    DrawRingQuads(op.at, op.quads);
}

// Whatever comes next depends on the frame so far having been drawn.
void SendPending() {
    if (g.pending.empty()) return;
    for (const FrameOp& op : g.pending) SendOp(op);
    g.pending.clear();
    g.pendingQuads = 0;
    g.frameSent = true;
}

// What is on screen no longer matches what drawing the kept frame again
// would give (a texture changed, the window was uncovered).
void ForgetShown() {
    g.shownKnown = false;
    g.shownOps.clear();
    g.shownVertices.clear();
}

void Record(const FrameOp& op) {
    if (g.frameSent || !g.persistent) {
        SendOp(op);
        g.frameSent = true;
        return;
    }
    g.pending.push_back(op);
    g.pendingQuads += op.quads;
    if (g.pendingQuads > kRepeatCheckQuads) SendPending();
}

bool RepeatsShown() {
    if (g.frameSent || !g.shownKnown || g.pending != g.shownOps) return false;
    const Vertex* shown = g.shownVertices.data();
    for (const FrameOp& op : g.pending) {
        const size_t bytes = size_t(op.quads) * kQuadBytes;
        if (bytes && std::memcmp(RingQuads(op.at), shown, bytes) != 0) return false;
        shown += op.quads * 4;
    }
    return true;
}

void RememberShown() {
    g.shownOps = g.pending;
    g.shownVertices.clear();
    for (const FrameOp& op : g.pending) {
        const Vertex* v = RingQuads(op.at);
        g.shownVertices.insert(g.shownVertices.end(), v, v + op.quads * 4);
    }
    g.shownKnown = true;
}

}  // namespace

bool Init(std::string& error) {
    g = GlState{};
#define WF_GL_LOAD(type, name)                                                   \
    g.f.name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));       \
    if (!g.f.name) {                                                             \
        error = "OpenGL function gl" #name " is missing";                        \
        return false;                                                            \
    }
    WF_GL_REQUIRED(WF_GL_LOAD)
#undef WF_GL_LOAD
    g.f.BufferStorage = reinterpret_cast<PFNGLBUFFERSTORAGEPROC>(SDL_GL_GetProcAddress("glBufferStorage"));

    GLint major = 0, minor = 0;
    g.f.GetIntegerv(GL_MAJOR_VERSION, &major);
    g.f.GetIntegerv(GL_MINOR_VERSION, &minor);
    const int version = major * 10 + minor;
    if (version < 30) {
        error = "OpenGL 3.0 or later is needed";
        return false;
    }
    if (!BuildProgram(version, error)) {
        if (g.program) g.f.DeleteProgram(g.program);
        g = GlState{};
        return false;
    }
    BuildBuffers(version);
    // WF_GL_NO_SWIZZLE lets a test exercise the path of GL 3.0 drivers.
    const char* noSwizzle = std::getenv("WF_GL_NO_SWIZZLE");
    g.swizzle = version >= 33 && !(noSwizzle && *noSwizzle == '1');
    g.f.GetIntegerv(GL_MAX_TEXTURE_SIZE, &g.maxTexture);
    g.f.GenFramebuffers(1, &g.fbo);

    g_generation = g_generation % 255 + 1;
    g.ready = true;
    const uint32_t white = 0xffffffffu;
    g.white = NameOf(CreateTexture(1, 1, &white, false));

    g.f.Disable(GL_DEPTH_TEST);
    g.f.Disable(GL_CULL_FACE);
    // The back buffer stays opaque: only Clear writes its alpha.
    g.f.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    g.f.ActiveTexture(GL_TEXTURE0);
    ApplyBlend(BLEND_ALPHA);
    return true;
}

void Shutdown() {
    if (!g.ready) return;
    for (GLsync& fence : g.fences)
        if (fence) g.f.DeleteSync(fence);
    if (g.mapped) {
        g.f.BindBuffer(GL_ARRAY_BUFFER, g.vbo);
        g.f.UnmapBuffer(GL_ARRAY_BUFFER);
    }
    g.f.DeleteBuffers(1, &g.vbo);
    g.f.DeleteBuffers(1, &g.ibo);
    g.f.DeleteVertexArrays(1, &g.vao);
    g.f.DeleteFramebuffers(1, &g.fbo);
    g.f.DeleteTextures(1, &g.white);
    g.f.DeleteProgram(g.program);
    g = GlState{};
}

bool Ready() { return g.ready; }

void SetViewport(int width, int height) {
    if (!g.ready) return;
    SendPending();
    ForgetShown();
    g.viewW = width;
    g.viewH = height;
    g.f.Viewport(0, 0, width, height);
}

void SetLogicalSize(float width, float height) {
    if (!g.ready || width <= 0 || height <= 0) return;
    if (width == g.projW && height == g.projH) return;
    SendPending();
    ForgetShown();
    g.projW = width;
    g.projH = height;
    g.f.Uniform4f(g.uProj, 2.0f / width, -2.0f / height, -1.0f, 1.0f);
}

namespace {

// A texture name bound and set up for `width` x `height` pixels; 0 when the
// size is beyond the driver.
GLuint NewTexture(int width, int height, bool linear) {
    if (!g.ready || width <= 0 || height <= 0 || width > g.maxTexture || height > g.maxTexture) return 0;
    GLuint name = 0;
    g.f.GenTextures(1, &name);
    Bind(name);
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    g.f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    g.f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    g.f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    g.f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return name;
}

}  // namespace

TextureId CreateTexture(int width, int height, const uint32_t* rgba, bool linear) {
    const GLuint name = NewTexture(width, height, linear);
    if (!name) return 0;
    std::vector<uint32_t> blank;
    if (!rgba) {
        blank.assign(size_t(width) * size_t(height), 0u);
        rgba = blank.data();
    }
    g.f.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    g.f.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return Tag(name);
}

TextureId CreateCoverageTexture(int width, int height, const uint8_t* coverage, bool linear) {
    if (!g.ready || !coverage || width <= 0 || height <= 0) return 0;
    if (!g.swizzle) {
        // Without texture swizzles the one channel cannot be read as alpha.
        std::vector<uint32_t> rgba(size_t(width) * size_t(height));
        for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = 0x00ffffffu | uint32_t(coverage[i]) << 24;
        return CreateTexture(width, height, rgba.data(), linear);
    }
    const GLuint name = NewTexture(width, height, linear);
    if (!name) return 0;
    g.f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
    g.f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
    g.f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
    g.f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
    g.f.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    g.f.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, coverage);
    return Tag(name);
}

void UpdateTexture(TextureId texture, int x, int y, int width, int height, const uint32_t* rgba) {
    const GLuint name = NameOf(texture);
    if (!g.ready || !name || !rgba || width <= 0 || height <= 0) return;
    SendPending();
    ForgetShown();
    Bind(name);
    g.f.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    g.f.TexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void DestroyTexture(TextureId texture) {
    const GLuint name = NameOf(texture);
    if (!g.ready || !name || name == g.white) return;
    SendPending();
    ForgetShown();  // its name may be handed out again
    if (g.bound == name) g.bound = 0;
    g.f.DeleteTextures(1, &name);
}

void DrawQuads(const Vertex* vertices, int quads, TextureId texture, int blend) {
    if (!g.ready || !vertices || quads <= 0) return;
    const GLuint name = texture ? NameOf(texture) : g.white;
    if (!name) return;  // a texture of a closed display
    blend = BlendFor(blend, name, vertices, quads);
    while (quads > 0) {
        const int n = std::min(quads, kSegmentQuads);
        const int at = Reserve(n);
        Upload(at, vertices, n);
        Record(FrameOp{at, n, name, blend, 0});
        vertices += n * 4;
        quads -= n;
    }
}

// Only the persistently mapped ring can be written in place; the caller
// stages quads for the mapped-per-draw one.
Vertex* QuadSpace(int& room) {
    room = 0;
    if (!g.ready || !g.persistent || !g.mapped) return nullptr;
    int left = (g.segment + 1) * kSegmentQuads - g.ringPos;
    if (left < kMinQuadSpace) {
        Reserve(kSegmentQuads);  // moves on to the next segment once the GPU is done with it
        g.ringPos -= kSegmentQuads;
        left = kSegmentQuads;
    }
    room = left;
    return reinterpret_cast<Vertex*>(g.mapped + size_t(g.ringPos) * kQuadBytes);
}

void DrawWrittenQuads(int quads, TextureId texture, int blend) {
    if (!g.ready || !g.persistent || quads <= 0) return;
    quads = std::min(quads, (g.segment + 1) * kSegmentQuads - g.ringPos);
    const GLuint name = texture ? NameOf(texture) : g.white;
    const int at = g.ringPos;
    g.ringPos += quads;  // the space is used even when the texture is stale
    if (!name) return;
    Record(FrameOp{at, quads, name, BlendFor(blend, name, RingQuads(at), quads), 0});
}

void Clear(int r, int g_, int b) {
    if (!g.ready) return;
    const uint32_t rgb = uint32_t(std::clamp(r, 0, 255)) | uint32_t(std::clamp(g_, 0, 255)) << 8 |
                         uint32_t(std::clamp(b, 0, 255)) << 16;
    Record(FrameOp{0, 0, 0, 0, rgb});
}

bool FinishFrame() {
    if (!g.ready) return true;
    if (RepeatsShown()) {
        // Nothing was sent: the vertices' ring space, from the first quad
        // kept back on, is free again.
        for (const FrameOp& op : g.pending)
            if (op.quads > 0) {
                g.ringPos = op.at;
                break;
            }
        g.pending.clear();
        g.pendingQuads = 0;
        ++g.repeatsDropped;
        return false;
    }
    if (g.frameSent || !g.persistent) ForgetShown();
    else RememberShown();
    SendPending();
    g.frameSent = false;
    return true;
}

void RedrawNextFrame() {
    if (g.ready) ForgetShown();
}

uint64_t RepeatedFramesDropped() { return g.repeatsDropped; }

bool ReadPixels(int x, int y, int width, int height, uint32_t* rgba) {
    if (!g.ready || !rgba || width <= 0 || height <= 0) return false;
    SendPending();
    // Whatever lies outside the window reads as opaque black.
    std::fill(rgba, rgba + size_t(width) * size_t(height), 0xff000000u);
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + width, g.viewW), y1 = std::min(y + height, g.viewH);
    if (x0 >= x1 || y0 >= y1) return true;
    const int w = x1 - x0, h = y1 - y0;
    std::vector<uint32_t> rows(size_t(w) * size_t(h));
    g.f.PixelStorei(GL_PACK_ALIGNMENT, 4);
    g.f.ReadPixels(x0, g.viewH - y1, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL counts rows from the bottom; the caller wants the top row first.
    for (int row = 0; row < h; ++row) {
        const uint32_t* src = rows.data() + size_t(h - 1 - row) * size_t(w);
        uint32_t* dst = rgba + size_t(y0 - y + row) * size_t(width) + size_t(x0 - x);
        for (int i = 0; i < w; ++i) dst[i] = src[i] | 0xff000000u;
    }
    return true;
}

void CopyToTexture(TextureId texture, int x, int y, int width, int height) {
    const GLuint name = NameOf(texture);
    if (!g.ready || !name || width <= 0 || height <= 0) return;
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + width, g.viewW), y1 = std::min(y + height, g.viewH);
    if (x0 >= x1 || y0 >= y1) return;
    SendPending();
    ForgetShown();
    g.f.BindFramebuffer(GL_DRAW_FRAMEBUFFER, g.fbo);
    g.f.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    if (g.f.CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        g.f.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // Texture row 0 is the top row of the area: the blit turns it over.
        g.f.BlitFramebuffer(x0, g.viewH - y1, x1, g.viewH - y0, x0 - x, y1 - y, x1 - x, y0 - y,
                            GL_COLOR_BUFFER_BIT, GL_NEAREST);
        g.f.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    }
    g.f.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    g.f.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}

}  // namespace wf::plat::real::gl
