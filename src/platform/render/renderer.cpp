/*
 * Draws the scene with OpenGL and saves requested screenshots from the finished frame. Impl::draw
 * sets up the view, then collect walks the scene into lists, buildCommands sorts them into draw
 * commands over shared instance and quad arrays, execute uploads those arrays and issues the
 * calls, and sweep frees GL objects no longer needed. The steps must run in that order, since each
 * reads what the earlier ones left in Impl. GL copies of meshes, textures and rasterised texts are
 * kept between frames and refreshed when their source changes. GL work needs the window's context
 * to be current.
 */
#include "platform/render/renderer.h"

#include "platform/log.h"
#include "platform/page.h"
#include "platform/render/builtin_art.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/gl.h"
#include "platform/render/image.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/png_io.h"
#include "platform/render/shaders.h"
#include "platform/render/shelf_packer.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text.h"
#include "platform/render/text_raster.h"
#include "platform/render/texture.h"
#include "platform/render/window.h"
#include "platform/scene_object.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <future>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace sm {

namespace {

// What the instanced mesh shader reads per copy. execute feeds it as eight vec4 attributes,
// locations 3 to 10, at steps of 16 bytes: the matrix takes 3 to 6, color 7, uvST 8, emission 9
// and extra 10. Moving a field here means changing those locations in the shader and in the batch
// layout too.
struct Instance {
    float model[16];
    float color[4];
    float uvST[4];
    float emission[4];
    float extra[4];
};
// Eight groups of 16 bytes. Padding or a new field would shift the attribute offsets that execute
// works out as base + a * 16.
static_assert(sizeof(Instance) == 128);

// A vertex of merged small meshes: in world space, with what an instance would carry.
struct BatchVertex {
    float pos[3];
    float normal[3];
    float uv[2];
    float color[4];
    float emission[4];
    float extra[4];
};

// Many copies of a small mesh are merged into one vertex buffer on the CPU instead of being drawn
// instanced: a software rasteriser runs its whole vertex pipeline once per instance, which costs
// more than moving a few dozen vertices here.
constexpr size_t kBatchMaxVertices = 256;
// A command with three copies is still drawn instanced; the fourth makes it worth merging.
constexpr int kBatchMinInstances = 4;
// Triangles handed to the driver between flushes: 1,000 to 4,000 measured the same.
constexpr size_t kFlushTriangles = 2000;

// Ten floats, 40 bytes, with the attribute offsets in init counted in floats: position at 0, uv at
// 3, colour at 5, slot at 9. The colour is premultiplied by its alpha.
struct QuadVertex {
    float x, y, z;
    float u, v;
    float r, g, b, a;
    float slot; // which of the draw call's textures
};

// Quads of up to this many textures could share one draw call (the shader picks by slot). It is
// one: a software rasteriser samples every slot at every pixel, and a panel's sprite and text
// quads drawn in a call each cost less than the two textures sampled at each of their pixels.
constexpr int kQuadTextures = 1;
// How many slot counts have a program of their own. kQuadSlots must rise and end at kQuadTextures,
// because execute takes the first entry that is large enough for a command's textures.
constexpr int kQuadPrograms = 1;
constexpr int kQuadSlots[kQuadPrograms] = {1};
// Text is packed into one texture of this size (rasters larger than it keep their own).
constexpr int kTextAtlasSize = 2048;

// Decides which matrix a command is drawn with: viewProj for the world, overlayProj for screen
// pixels.
enum Pass : int { kWorldPass = 0, kOverlayPass = 1 };

// Returns 0 and puts the compiler's log in `error` on failure, with the shader object already
// deleted. The defines stand between the prologue and the body, so the body's conditionals see
// them.
GLuint compile(GLenum kind, const char* body, std::string& error, const char* defines = "") {
    const GLuint s = glCreateShader(kind);
    const char* parts[] = {shaders::kPrologue, defines, body};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Builds a whole program or returns 0 after logging why. If the vertex shader fails, the fragment
// shader is not compiled, so `error` still holds the first log when it is printed.
GLuint link(const char* vs, const char* fs, const char* name, const char* defines = "") {
    std::string error;
    const GLuint v = compile(GL_VERTEX_SHADER, vs, error, defines);
    const GLuint f = v ? compile(GL_FRAGMENT_SHADER, fs, error, defines) : 0;
    if (!v || !f) {
        log::error(std::string("the ") + name + " shader does not compile: " + error);
        if (v) glDeleteShader(v);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting right after linking only marks the shaders: GL keeps them while they are attached
    // and frees them along with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        log::error(std::string("the ") + name + " shader does not link: " + log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Whether a screen quad (corners in pixels, in the order of emitQuad) maps more than one texel of a
// texture of `texels` onto a pixel anywhere, that is, whether mipmapped sampling would reach past the
// full-size level. The mapping is affine, so one gradient holds for the whole quad. The sum of the
// gradient's parts bounds every rasteriser's estimate of it from above.
bool minifies(const Vec3 corners[4], Vec4 uv, Vec2 texels) {
    // For a 64-texel square on 32 x 32 pixels e1 is (32, 0), e2 is (0, 32) and det is 1024. One
    // pixel along x is then 32 / 1024 of the quad, or 2 texels, so the answer is true. On 64 x 64
    // pixels it comes to exactly 1 texel and the answer is false.
    const Vec2 e1 = Vec2(corners[1] - corners[0]), e2 = Vec2(corners[3] - corners[0]);
    const float det = e1.x * e2.y - e2.x * e1.y;
    // A quad without area has no usable gradient. Answering true keeps it on the mipmapped
    // program, which suits every scale.
    if (std::abs(det) < 1e-6f) return true;
    const float du = (uv.z - uv.x) * texels.x, dv = (uv.w - uv.y) * texels.y;
    // Pixel steps along x and y in the quad's own coordinates (s along e1, t along e2).
    const float dsdx = e2.y / det, dsdy = -e2.x / det, dtdx = -e1.y / det, dtdy = e1.x / det;
    const float rhoX = std::abs(du * dsdx) + std::abs(dv * dtdx), rhoY = std::abs(du * dsdy) + std::abs(dv * dtdy);
    // The slack of a thousandth keeps a quad drawn texel for pixel from counting as shrunk through
    // rounding.
    return std::max(rhoX, rhoY) > 1.001f;
}

// The size of a texture that is sampled through mipmaps, or none.
Vec2 mipmappedSize(const Texture* t) {
    // Zero means "no mipmaps" to emitQuad, which tests the x part.
    return t && t->smooth && t->width() > 0 ? Vec2(t->width(), t->height()) : Vec2(0);
}

// Matches the premultiplied texels of preparedPixels and the blend GL_ONE, GL_ONE_MINUS_SRC_ALPHA
// in execute. For example (1, 0.5, 0, 0.5) becomes (0.5, 0.25, 0, 0.5). Straight colours would
// make half-clear things too bright.
Vec4 premultiplied(Color c) {
    return {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
}

// Pixels as GL takes them: bottom row first (v = 0 at the bottom) and premultiplied, so that
// filtering and blending never bleed the colour of clear pixels.
std::vector<uint8_t> preparedPixels(int w, int h, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> px(rgba.size());
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) {
        // In a picture four rows high, GL's row 0 is read from row 3 of the source.
        const uint8_t* src = &rgba[static_cast<size_t>(h - 1 - y) * row];
        uint8_t* dst = &px[static_cast<size_t>(y) * row];
        for (size_t x = 0; x < row; x += 4) {
            const unsigned a = src[x + 3];
            // Adding 127 before the division rounds to the nearest value: 201 at alpha 128 gives
            // 25,855 / 255, so 101, where plain division would give 100.
            dst[x] = static_cast<uint8_t>((src[x] * a + 127) / 255);
            dst[x + 1] = static_cast<uint8_t>((src[x + 1] * a + 127) / 255);
            dst[x + 2] = static_cast<uint8_t>((src[x + 2] * a + 127) / 255);
            dst[x + 3] = static_cast<uint8_t>(a);
        }
    }
    return px;
}

} // namespace

// Holds things with three different lifetimes: GL objects made once by init, caches that live
// across frames (meshes, textures, texts), and lists that are emptied and filled again in each
// drawn frame.
struct Renderer::Impl {
    Window& window;
    std::weak_ptr<const void> windowAlive;
    RendererOptions options;
    RenderStats stats;
    std::vector<std::string> pendingShots;
    std::vector<bool> shotIsNamed; // beside pendingShots: a script's shot (a name in the shots folder)
    uint64_t frame = 0;

    // GL objects.
    GLuint skyProgram = 0;
    // The lit mesh shader's variants, indexed by meshVariant().
    struct MeshProgram {
        GLuint id = 0;
        GLint viewProj = -1, tex = -1, camPos = -1, toLight = -1, lightColor = -1, ambSky = -1, ambGround = -1,
              fogColor = -1, fog = -1;
    };
    // Bits of a program's index. Cmd::variant carries the others, but kMeshBatched is added in
    // execute at the moment a merged command is drawn.
    static constexpr int kMeshTextured = 1, kMeshSmooth = 2, kMeshBatched = 4, kMeshFaceted = 8, kMeshNoFog = 16;
    static constexpr int kMeshPrograms = 32; // smooth and faceted never together; no fog only untextured faceted
    // Of the 32 numbers, 14 are programs. 24 (faceted, no fog) exists, 25 (the same, textured)
    // does not, nor does 10 (smooth and faceted). The holes keep id 0, which the loops over
    // meshPrograms skip.
    static constexpr bool meshVariantExists(int k) {
        return !((k & kMeshSmooth) && (k & kMeshFaceted)) &&
               (!(k & kMeshNoFog) || ((k & kMeshFaceted) && !(k & kMeshTextured)));
    }
    MeshProgram meshPrograms[kMeshPrograms];
    struct QuadProgram {
        GLuint id = 0;
        GLint viewProj = -1;
    };
    // Index 2 * k is the mipmapped program for kQuadSlots[k], and 2 * k + 1 its base-level twin.
    QuadProgram quadPrograms[2 * kQuadPrograms]; // per slot count: mipmapped, then base level only
    GLuint instanceVbo = 0, quadVao = 0, quadVbo = 0, quadIbo = 0, emptyVao = 0, batchVao = 0, batchVbo = 0,
           batchIbo = 0;
    std::vector<BatchVertex> batchVertices;
    std::vector<uint32_t> batchIndices;
    size_t quadIboCapacity = 0;
    GLint uSkyInv = -1, uSkyTop = -1, uSkyHorizon = -1, uSkyCells = -1;
    bool ready = false;

    // One mesh's buffers on the GL side. The weak owner does not keep the mesh alive: when the
    // scene lets go of it, sweep finds the owner expired and frees the buffers.
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        uint32_t version = 0;
        std::vector<float> vertices; // small meshes keep their vertices (8 floats each) for merging
        std::vector<uint32_t> indices;
        // Small flat meshes whose faces share corners: the same faces, each with a last vertex that
        // carries the face's own normal (for merging, lit per face); the subs' ranges hold.
        std::vector<float> facetedVertices;
        std::vector<uint32_t> facetedIndices;
        std::vector<std::pair<int, int>> subs; // first index, index count
        bool faceted = false; // every triangle's last vertex carries the triangle's own normal
        Vec3 lowest{0}, highest{0}; // the corners of the vertices' box
        std::weak_ptr<Mesh> owner;
        uint64_t lastUsed = 0;
    };
    struct GpuTexture {
        GLuint tex = 0;
        uint32_t version = 0;
        std::weak_ptr<Texture> owner;
        uint64_t lastUsed = 0;
    };
    struct TextEntry {
        GLuint fill = 0, outline = 0; // own textures, for rasters the text atlas cannot take
        GLuint fillTex = 0, outlineTex = 0; // what the quads sample: the atlas or the own ones
        Vec4 fillUv{0, 0, 1, 1}, outlineUv{0, 0, 1, 1};
        uint32_t atlasGeneration = 0; // the atlas places are good while this matches the atlas's
        // Kept after the upload, so that the text can take a new place when the atlas starts over
        // without being rasterised again.
        std::vector<uint8_t> fillPixels, outlinePixels; // premultiplied, bottom row first
        int width = 0, height = 0;
        TextRasterRequest request;
        bool failed = false;
        uint64_t lastUsed = 0;
    };
    // All text shares one texture, so labels batch with the sprites that surround them in few
    // slots. Places are never freed one by one: when the atlas is full, it starts over at the next
    // frame and each text takes a new place when next drawn.
    struct TextAtlas {
        GLuint tex = 0;
        ShelfPacker packer{kTextAtlasSize, kTextAtlasSize};
        // Starts at 1 because 0 in a TextEntry means that it has no place in the atlas.
        uint32_t generation = 1;
        bool full = false;
    } textAtlas;
    std::unordered_map<uint64_t, GpuMesh> meshes;
    std::unordered_map<uint64_t, GpuTexture> textures;
    std::map<ObjectId, TextEntry> texts;
    // Stands in for a missing or empty texture in gpuTexture, so that quads have something to
    // sample.
    std::shared_ptr<Texture> whiteTexture = std::make_shared<Texture>(4, 4);
    std::shared_ptr<Sprite> dotSprite;
    std::shared_ptr<Sprite> whiteSprite; // plain rectangles: a white cell of the built-in atlas

    // One frame's work.
    struct MeshDraw {
        // Points at the scene's own shared_ptr (or at one inside a mesh's list of details) to
        // spare the reference counting. It holds only while the scene stands still, from collect
        // to the end of buildCommands, and must not be kept for the next frame.
        const std::shared_ptr<Mesh>* mesh;
        int sub;
        const Material* material;
        Mat4 world;
        float depth;
    };
    enum class ElementKind { Image, Text, Sprite, Particles, Mesh };
    struct Element {
        ElementKind kind;
        const Behaviour* behaviour;
        Mat4 world;
        int sub = 0; // meshes
        const Material* material = nullptr;
    };
    struct CanvasDraw {
        const Canvas* canvas;
        int order;
        // Below zero marks an overlay canvas. visit sets it to -1, and both visit and
        // buildCommands test the sign to tell overlays from canvases that stand in the world.
        float depth;
        size_t seq;
        std::vector<Element> elements;
    };
    // A sort key with a reference: `kind` says which list `index` points into, so that meshes,
    // loose elements and whole canvases can be ordered together without being copied.
    struct TransItem {
        int sortingOrder;
        float depth;
        size_t seq;
        int kind; // 0 mesh, 1 element, 2 camera canvas
        size_t index;
    };
    struct Cmd {
        enum class Kind { Mesh, Quads, ClearDepth } kind;
        int pass = kWorldPass;
        GpuMesh* mesh = nullptr;
        int sub = 0;
        GLuint tex = 0;
        std::array<GLuint, kQuadTextures> quadTex{}; // quads: the textures their slots name
        int quadTexCount = 0;
        // For meshes a range of `instances`, for quads a range counted in whole quads, four
        // vertices each. A command can only grow while its range ends at the end of that array.
        int first = 0, count = 0;
        int variant = 0;     // meshes: which of the mesh programs
        int batchFirst = -1; // merged meshes: their first index in the batch buffer
        int batchCount = 0;  // and how many indices
        BlendMode blend = BlendMode::Opaque;
        bool cull = true;
        bool depthTest = true, depthWrite = true;
        bool baseLevel = false; // quads: no texture is drawn smaller than painted
    };

    std::vector<MeshDraw> opaque;
    std::vector<MeshDraw> transparentMeshes;
    std::vector<Element> looseElements; // world sprites, world text, particles outside canvases
    std::vector<CanvasDraw> canvases;
    std::vector<TransItem> transparent;
    std::vector<Instance> instances;
    std::vector<QuadVertex> quads;
    std::vector<Cmd> cmds;

    // The view of this frame.
    Camera* camera = nullptr;
    Mat4 viewProj{1}, overlayProj{1};
    Vec3 camPos{0}, camForward{0, 0, 1}, camRight{1, 0, 0}, camUp{0, 1, 0};
    float pixelsPerUnitAtOne = 0; // on-screen pixels of one world unit at distance 1
    int width = 1, height = 1;
    bool distanceFog = false; // the camera's fog, from fogStart on
    float fogStart = 0;
    size_t skyAt = 0; // the sky goes after the opaque meshes, only where none was drawn

    const BehaviourType* tMeshRenderer = nullptr;
    const BehaviourType* tSprite = nullptr;
    const BehaviourType* tImage = nullptr;
    const BehaviourType* tText = nullptr;
    const BehaviourType* tParticles = nullptr;
    const BehaviourType* tCanvas = nullptr;

    explicit Impl(Window& w, RendererOptions o) : window(w), windowAlive(w.lifetime()), options(o) {}
    // The token is tested first: `window` is a reference, and once the window object is gone it
    // must not be touched, not even to ask whether it is open.
    bool hasWindow() const { return !windowAlive.expired() && window.isOpen(); }

    bool init();
    void destroyGl();
    void draw();
    void collect();
    void visit(SceneObject& o, const Mat4& parentWorld, CanvasDraw* canvas);
    void buildCommands();
    void execute();
    void sweep();

    GpuMesh* gpuMesh(const std::shared_ptr<Mesh>& mesh);
    // `prepared`: the texture's pixels already made ready for GL (preparedPixels), when at hand.
    GLuint gpuTexture(const std::shared_ptr<Texture>& tex, std::vector<uint8_t>* prepared = nullptr);
    GLuint uploadTexture(GLuint tex, int w, int h, const std::vector<uint8_t>& rgba, bool repeat, bool smooth,
                         bool mips);
    GLuint uploadPrepared(GLuint tex, int w, int h, std::vector<uint8_t> px, bool repeat, bool smooth, bool mips);
    TextEntry* textEntry(const Text& text, int pixelSize, int wrapPx);
    void placeText(TextEntry& e);
    bool placeInAtlas(const std::vector<uint8_t>& px, int w, int h, Vec4& uv);

    void addInstance(const MeshDraw& d);
    bool fogFree(const Vec3& p, const Instance& in) const;
    void mergeSmallMeshes();
    void warmUp();
    void emitMesh(const MeshDraw& d, int pass, bool depthWrite);
    void emitElement(const Element& e, int pass, bool depthTest);
    void emitQuad(const Vec3 corners[4], Vec4 uv, Vec4 color, GLuint tex, Vec2 mipmapped, int pass,
                  BlendMode blend, bool depthTest);
    void emitSprite(const Mat4& world, const Sprite* sprite, Vec2 size, Vec2 pivot, float borderUnitsPerPixel,
                    Color color, bool flipX, bool flipY, bool preserveAspect, int pass, bool depthTest);
    float pixelsPerUnit(const Mat4& world, int pass) const;
    const std::shared_ptr<Mesh>* detailFor(const std::shared_ptr<Mesh>& mesh, const Mat4& world, float depth) const;
};

// Picks a simpler mesh by its size on screen. With pixelsPerUnitAtOne 600, a sphere of diameter 1
// at depth 20 spans 600 / 20 = 30 pixels, so a detail for sizes below 40 is taken. The result
// points into the mesh or at the argument itself, so the caller must pass a shared_ptr that
// outlives the draw.
const std::shared_ptr<Mesh>* Renderer::Impl::detailFor(const std::shared_ptr<Mesh>& mesh, const Mat4& world,
                                                        float depth) const {
    const auto& details = mesh->lowerDetails();
    // A centre at or behind the camera plane has no meaningful size in pixels, and the division
    // below needs a positive depth. Such objects keep the full mesh.
    if (details.empty() || depth <= 1e-3f || pixelsPerUnitAtOne <= 0) return &mesh;
    // The middle of the three world extents: a sphere's diameter, a stretched cylinder's width.
    const Vec3 size = mesh->bounds().size();
    float e[3] = {glm::length(Vec3(world[0])) * size.x, glm::length(Vec3(world[1])) * size.y,
                  glm::length(Vec3(world[2])) * size.z};
    std::sort(e, e + 3);
    const float pixels = e[1] * pixelsPerUnitAtOne / depth;
    // The last detail whose limit is above the size wins, so the list has to run from the highest
    // limit to the lowest for the coarsest fitting mesh to be chosen.
    const std::shared_ptr<Mesh>* pick = &mesh;
    for (const Mesh::Detail& d : details)
        if (pixels < d.belowPixels && d.mesh) pick = &d.mesh;
    return pick;
}

// Makes everything that lasts as long as the renderer. If a program fails to build it returns
// false, `ready` stays false and draw does nothing from then on. warmUp comes last because it
// draws with the programs, buffers and text atlas made here.
bool Renderer::Impl::init() {
    window.makeCurrent();
    for (int k = 0; k < kMeshPrograms; ++k) {
        if (!meshVariantExists(k)) continue;
        // One define per bit of k, so the shader source compiles into exactly the features the
        // index promises.
        const std::string defines = std::string(k & kMeshTextured ? "#define TEXTURED\n" : "") +
                                    (k & kMeshSmooth ? "#define SMOOTH\n" : "") +
                                    (k & kMeshFaceted ? "#define FACETED\n" : "") +
                                    (k & kMeshBatched ? "#define BATCHED\n" : "") +
                                    (k & kMeshNoFog ? "#define NOFOG\n" : "");
        MeshProgram& m = meshPrograms[k];
        m.id = link(shaders::kMeshVertex, shaders::kMeshFragment, "mesh", defines.c_str());
        if (!m.id) return false;
        // A uniform that a variant does not use gets location -1, which GL ignores when it is set.
        // That lets execute set the same list on all variants without asking what each one has.
        m.viewProj = glGetUniformLocation(m.id, "uViewProj");
        m.tex = glGetUniformLocation(m.id, "uTex");
        m.camPos = glGetUniformLocation(m.id, "uCamPos");
        m.toLight = glGetUniformLocation(m.id, "uToLight");
        m.lightColor = glGetUniformLocation(m.id, "uLightColor");
        m.ambSky = glGetUniformLocation(m.id, "uAmbSky");
        m.ambGround = glGetUniformLocation(m.id, "uAmbGround");
        m.fogColor = glGetUniformLocation(m.id, "uFogColor");
        m.fog = glGetUniformLocation(m.id, "uFog");
    }
    skyProgram = link(shaders::kSkyVertex, shaders::kSkyFragment, "sky");
    if (!skyProgram) return false;
    for (int k = 0; k < 2 * kQuadPrograms; ++k) {
        // Two programs per slot count: k / 2 picks the count, and an odd k is the one that samples
        // the base level alone.
        const int slots = kQuadSlots[k / 2];
        const std::string fragment = shaders::quadFragment(slots, k % 2 == 1);
        QuadProgram& q = quadPrograms[k];
        q.id = link(shaders::kQuadVertex, fragment.c_str(), "sprite");
        if (!q.id) return false;
        q.viewProj = glGetUniformLocation(q.id, "uViewProj");
        // Sampler numbers are stored in the program, so setting them once here is enough, but the
        // program has to be in use while that happens.
        glUseProgram(q.id);
        for (int i = 0; i < slots; ++i)
            glUniform1i(glGetUniformLocation(q.id, ("uTex" + std::to_string(i)).c_str()), i);
    }
    glUseProgram(0);
    uSkyInv = glGetUniformLocation(skyProgram, "uInvViewProj");
    uSkyTop = glGetUniformLocation(skyProgram, "uTop");
    uSkyHorizon = glGetUniformLocation(skyProgram, "uHorizon");
    uSkyCells = glGetUniformLocation(skyProgram, "uCells");

    glGenBuffers(1, &instanceVbo);
    glGenVertexArrays(1, &emptyVao);
    glGenVertexArrays(1, &quadVao);
    glGenBuffers(1, &quadVbo);
    glGenBuffers(1, &quadIbo);
    // The vertex array remembers the index buffer bound while it is active as well as the
    // attribute layout. quadIbo must therefore be bound after this line and stay bound until the
    // array is released.
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          reinterpret_cast<void*>(5 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          reinterpret_cast<void*>(9 * sizeof(float)));
    glBindVertexArray(0);

    glGenVertexArrays(1, &batchVao);
    glGenBuffers(1, &batchVbo);
    glGenBuffers(1, &batchIbo);
    glBindVertexArray(batchVao);
    glBindBuffer(GL_ARRAY_BUFFER, batchVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batchIbo);
    // The same locations as the instanced layout, less 3 to 6 (the matrix) and 8 (the uv scale and
    // offset): mergeSmallMeshes has already applied those to the vertices.
    const std::pair<GLuint, size_t> batchAttributes[] = {{0, offsetof(BatchVertex, pos)},
                                                         {1, offsetof(BatchVertex, normal)},
                                                         {2, offsetof(BatchVertex, uv)},
                                                         {7, offsetof(BatchVertex, color)},
                                                         {9, offsetof(BatchVertex, emission)},
                                                         {10, offsetof(BatchVertex, extra)}};
    for (const auto& [location, offset] : batchAttributes) {
        glEnableVertexAttribArray(location);
        const GLint size = location == 2 ? 2 : location < 2 ? 3 : 4;
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, sizeof(BatchVertex),
                              reinterpret_cast<void*>(offset));
    }
    glBindVertexArray(0);

    glGenTextures(1, &textAtlas.tex);
    glBindTexture(GL_TEXTURE_2D, textAtlas.tex);
    // Only the storage is made and its texels are undefined. placeInAtlas writes a text's whole
    // cell with a clear frame, so no quad samples a texel that was not written.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextAtlasSize, kTextAtlasSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);

    dotSprite = makeBuiltinSprite("particle");
    whiteSprite = makeBuiltinSprite("white");
    // Looked up once, so that visit can tell behaviours apart by comparing pointers instead of
    // casting each one.
    tMeshRenderer = &BehaviourTypes::of<MeshRenderer>();
    tSprite = &BehaviourTypes::of<SpriteRenderer>();
    tImage = &BehaviourTypes::of<Image>();
    tText = &BehaviourTypes::of<Text>();
    tParticles = &BehaviourTypes::of<ParticleSystem>();
    tCanvas = &BehaviourTypes::of<Canvas>();
    warmUp();
    return true;
}

void Renderer::Impl::warmUp() {
    // A software rasteriser compiles a shader for each combination of program, blending, depth
    // and texture state the first time it is drawn with, tens of milliseconds each: the ones the
    // game draws with are made here, during loading, instead of in the middle of play.
    const GLuint mipTexture = gpuTexture(makeBuiltinTexture("water"));
    // The built-in art is painted now, all at once, rather than a screen's worth in the frame that
    // first shows it (a panel of icons took 150 ms to paint).
    for (const std::string& name : builtinSpriteNames())
        makeBuiltinSprite(name);
    // They are painted (and made ready for GL) on other threads while this one has the rasteriser
    // build the mesh shaders below, which touch nothing of theirs: the two were a third of start-up
    // one after the other.
    const std::shared_ptr<Texture> atlas = whiteSprite ? whiteSprite->texture : nullptr;
    std::future<std::vector<uint8_t>> atlasPixels;
    if (atlas && atlas->width() > 0) {
        // The lambda holds its own shared_ptr, which keeps the texture alive for as long as the
        // other thread reads its pixels. A deferred future runs the same work on this thread when
        // get() is called below.
        auto prepare = [atlas] { return preparedPixels(atlas->width(), atlas->height(), atlas->pixels()); };
        try {
            atlasPixels = std::async(kOtherThreads ? std::launch::async : std::launch::deferred, prepare);
        } catch (const std::system_error&) {
            atlasPixels = std::async(std::launch::deferred, prepare); // no thread to be had: here, later
        }
    }
    BatchVertex v[3] = {};
    for (int i = 0; i < 3; ++i) {
        v[i].pos[0] = i == 1 ? 1.0f : 0.0f;
        v[i].pos[1] = i == 2 ? 1.0f : 0.0f;
        v[i].color[3] = 1;
    }
    QuadVertex q[4] = {};
    glBindFramebuffer(GL_FRAMEBUFFER, window.framebuffer());
    // The draws below are there for their side effect. The scissor limits them to the corner pixel
    // of the frame, which execute clears before it draws the first real one.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    glBindBuffer(GL_ARRAY_BUFFER, batchVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof v, v, GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof q, q, GL_STREAM_DRAW);
    const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    // Index data goes to the buffer of whichever vertex array is bound, so each array is bound
    // before its upload.
    glBindVertexArray(quadVao);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof idx, idx, GL_STATIC_DRAW);
    // The six indices just uploaded serve one quad; execute makes a larger buffer when a frame has
    // more.
    quadIboCapacity = 1;
    glBindVertexArray(batchVao);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, 3 * sizeof(uint32_t), idx, GL_STREAM_DRAW);
    const Mat4 identity(1);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    for (int k = 0; k < kMeshPrograms; ++k)
        for (int transparent = 0; transparent < 2; ++transparent) {
            if (!meshPrograms[k].id || (transparent && (k & kMeshBatched))) continue;
            glUseProgram(meshPrograms[k].id);
            glUniformMatrix4fv(meshPrograms[k].viewProj, 1, GL_FALSE, glm::value_ptr(identity));
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, k & kMeshTextured ? mipTexture : 0);
            glDepthMask(transparent ? GL_FALSE : GL_TRUE);
            if (transparent) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            } else {
                glDisable(GL_BLEND);
            }
            glBindVertexArray(batchVao);
            glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr);
        }
    // Waits for the other thread, or does the work here if it was deferred. valid() is asked first
    // because get() on a future without a task is undefined. With no pixels prepared, the size
    // test in gpuTexture sends the upload the ordinary way.
    std::vector<uint8_t> atlasReady = atlasPixels.valid() ? atlasPixels.get() : std::vector<uint8_t>{};
    const GLuint atlasTexture = gpuTexture(atlas, &atlasReady);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    for (int k = 0; k < 2 * kQuadPrograms; ++k)
        for (int depth = 0; depth < 2; ++depth)
            for (int additive = 0; additive < 2; ++additive) {
                // Base-level sampling is for screen quads, blended over.
                if ((additive && k / 2 > 0) || (k % 2 == 1 && (depth || additive))) continue;
                glUseProgram(quadPrograms[k].id);
                glUniformMatrix4fv(quadPrograms[k].viewProj, 1, GL_FALSE, glm::value_ptr(identity));
                glActiveTexture(GL_TEXTURE1);
                glBindTexture(GL_TEXTURE_2D, textAtlas.tex);
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, atlasTexture);
                if (depth)
                    glEnable(GL_DEPTH_TEST);
                else
                    glDisable(GL_DEPTH_TEST);
                if (additive)
                    glBlendFunc(GL_ONE, GL_ONE);
                else
                    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                glBindVertexArray(quadVao);
                glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
            }
    // Drawing can be queued; waiting here makes the shader builds happen now. The state changed
    // above is then put back, since a scissor left on would cut later clears down to one pixel.
    glFinish();
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glUseProgram(0);
}

void Renderer::Impl::destroyGl() {
    // A window closed first took the context and everything in it along.
    if (!hasWindow()) return;
    window.makeCurrent();
    // Deleting GL names needs the window's context to be current, which the line above saw to.
    // Names that are 0 are ignored by GL.
    for (auto& [id, g] : meshes) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
    for (auto& [id, t] : textures)
        glDeleteTextures(1, &t.tex);
    for (auto& [id, t] : texts) {
        if (t.fill) glDeleteTextures(1, &t.fill);
        if (t.outline) glDeleteTextures(1, &t.outline);
    }
    meshes.clear();
    textures.clear();
    texts.clear();
    GLuint buffers[] = {instanceVbo, quadVbo, quadIbo, batchVbo, batchIbo};
    glDeleteBuffers(5, buffers);
    GLuint vaos[] = {quadVao, emptyVao, batchVao};
    glDeleteVertexArrays(3, vaos);
    for (MeshProgram& m : meshPrograms)
        if (m.id) glDeleteProgram(m.id);
    for (QuadProgram& q : quadPrograms)
        if (q.id) glDeleteProgram(q.id);
    if (textAtlas.tex) glDeleteTextures(1, &textAtlas.tex);
    if (skyProgram) glDeleteProgram(skyProgram);
}

namespace {

// Whether flat shading can light each triangle from its last vertex's normal (what GL hands to
// flat outputs) instead of from screen derivatives: true when that normal is the face's own, to
// within a twentieth of a degree (planes, boxes). Degenerate triangles cover no pixel.
bool isFaceted(const std::vector<Vec3>& v, const std::vector<Vec3>& n, const std::vector<uint32_t>& idx) {
    // Normals must match the vertices one to one, or the last vertex of a triangle might have none
    // to read.
    if (n.size() != v.size() || idx.empty()) return false;
    for (size_t k = 0; k + 2 < idx.size(); k += 3) {
        // Neither vector is brought to unit length. The test below scales the cosine limit by both
        // lengths instead, which saves a division and copes with small faces.
        const Vec3 face = glm::cross(v[idx[k + 1]] - v[idx[k]], v[idx[k + 2]] - v[idx[k]]);
        const float faceLength = glm::length(face), normalLength = glm::length(n[idx[k + 2]]);
        if (faceLength < 1e-12f) continue;
        if (normalLength < 1e-12f) return false;
        // The absolute value accepts a normal on either side of the face, since the winding
        // decides which way the cross product points.
        if (std::abs(glm::dot(face, n[idx[k + 2]])) < 0.9999996f * faceLength * normalLength) return false;
    }
    return true;
}

// Makes each triangle's last vertex (the one GL takes flat outputs from) carry the triangle's own
// normal, so that flat shading can light it once: a triangle whose corners another triangle has not
// taken yet is turned (its winding kept) to end on a free one, which takes the normal; the others get
// a copy of a corner of their own. Vertices are 8 floats: position, normal, uv.
void giveFacesOwnCorners(std::vector<float>& vertices, std::vector<uint32_t>& indices) {
    std::vector<bool> taken(vertices.size() / 8, false);
    auto at = [&](uint32_t i) { return Vec3(vertices[i * 8], vertices[i * 8 + 1], vertices[i * 8 + 2]); };
    for (size_t k = 0; k + 2 < indices.size(); k += 3) {
        uint32_t* t = &indices[k];
        // Taken before the corners are turned. Turning a b c into b c a leaves the cross product
        // as it is, so the value still holds afterwards.
        const Vec3 face = glm::cross(at(t[1]) - at(t[0]), at(t[2]) - at(t[0]));
        // The last corner is tried first, as it needs no turning. Say 0 1 2 ended on 2 and 0 2 3
        // on 3: for 3 0 2 the last corner is taken but 0 is free, so the triangle becomes 2 3 0
        // and vertex 0 takes its normal.
        int free = -1;
        for (int c = 2; c >= 0 && free < 0; --c)
            if (!taken[t[c]]) free = c;
        if (free < 0) {
            const size_t copy = vertices.size() / 8;
            vertices.insert(vertices.end(), vertices.begin() + static_cast<long>(t[2]) * 8,
                            vertices.begin() + static_cast<long>(t[2]) * 8 + 8);
            taken.push_back(false);
            t[2] = static_cast<uint32_t>(copy);
        } else if (free == 0) {
            std::rotate(t, t + 1, t + 3); // a b c -> b c a
        } else if (free == 1) {
            std::rotate(t, t + 2, t + 3); // a b c -> c a b
        }
        taken[t[2]] = true;
        // Floats 3 to 5 of the vertex. Its position and uv stay, so other triangles that use the
        // corner keep their shape and only its normal is this face's.
        std::copy_n(glm::value_ptr(face), 3, &vertices[static_cast<size_t>(t[2]) * 8 + 3]);
    }
}

} // namespace

// Returns the GL copy of a mesh, uploading it when it is new or its version has moved on, and
// nullptr for a mesh without vertices. Commands keep the pointer for the rest of the frame:
// unordered_map does not move its elements when others are added, and sweep erases entries only
// after execute is done with them.
Renderer::Impl::GpuMesh* Renderer::Impl::gpuMesh(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh || mesh->vertices().empty()) return nullptr;
    GpuMesh& g = meshes[mesh->uid()];
    g.lastUsed = frame;
    if (g.vao && g.version == mesh->version()) return &g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        g.owner = mesh;
    }
    const auto& v = mesh->vertices();
    const auto& n = mesh->normals();
    const auto& uv = mesh->uv();
    std::vector<float> data;
    data.reserve(v.size() * 8);
    for (size_t i = 0; i < v.size(); ++i) {
        // A mesh with too few normals gets "up" for the missing ones, and missing uvs become 0, so
        // the eight-float layout holds for every vertex.
        const Vec3 nn = i < n.size() ? n[i] : Vec3(0, 1, 0);
        const Vec2 tt = i < uv.size() ? uv[i] : Vec2(0);
        data.insert(data.end(), {v[i].x, v[i].y, v[i].z, nn.x, nn.y, nn.z, tt.x, tt.y});
    }
    std::vector<uint32_t> idx;
    g.subs.clear();
    for (int s = 0; s < mesh->subMeshCount(); ++s) {
        const auto& t = mesh->triangles(s);
        // All sub-meshes share one index buffer. Two of 12 and 6 indices become the ranges {0, 12}
        // and {12, 6}, and a draw call picks one by its offset.
        g.subs.push_back({static_cast<int>(idx.size()), static_cast<int>(t.size())});
        for (int i : t)
            idx.push_back(static_cast<uint32_t>(i));
    }
    // Must see the whole index list, because the answer goes for all sub-meshes together.
    g.faceted = isFaceted(v, n, idx);
    // The first vertex starts the box; it exists, since empty meshes were turned away at the top.
    g.lowest = g.highest = v.front();
    for (const Vec3& p : v) {
        g.lowest = glm::min(g.lowest, p);
        g.highest = glm::max(g.highest, p);
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    // Attributes 3 to 10 move on once per instance instead of once per vertex. Their pointers are
    // set in execute, as the place in the instance buffer differs from one command to the next.
    for (GLuint a = 3; a <= 10; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    g.version = mesh->version();
    if (v.size() <= kBatchMaxVertices) {
        if (!g.faceted) {
            g.facetedVertices = data;
            g.facetedIndices = idx;
            giveFacesOwnCorners(g.facetedVertices, g.facetedIndices);
        } else {
            g.facetedVertices.clear();
            g.facetedIndices.clear();
        }
        // Moved away last: the faceted form above is built from copies of the same data.
        g.vertices = std::move(data);
        g.indices = std::move(idx);
    } else {
        // A mesh that has grown past the limit must lose its old copies. mergeSmallMeshes takes a
        // non-empty `vertices` as leave to merge, and would draw the former shape.
        g.vertices.clear();
        g.indices.clear();
        g.facetedVertices.clear();
        g.facetedIndices.clear();
    }
    return &g;
}

GLuint Renderer::Impl::uploadTexture(GLuint tex, int w, int h, const std::vector<uint8_t>& rgba, bool repeat,
                                     bool smooth, bool mips) {
    return uploadPrepared(tex, w, h, preparedPixels(w, h, rgba), repeat, smooth, mips);
}

// Fills `tex`, or a new texture when it is 0, and returns its name. Pixels must already be
// premultiplied and bottom row first. They are taken by value because the loop that makes the
// smaller levels overwrites them.
GLuint Renderer::Impl::uploadPrepared(GLuint tex, int w, int h, std::vector<uint8_t> px, bool repeat,
                                      bool smooth, bool mips) {
    if (!tex) glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    if (mips && smooth) {
        // The smaller levels are averaged here, 2 x 2 texels each: a software rasteriser takes a
        // tenth of a second to make them itself for the sprite atlas, all in one frame.
        int lw = w, lh = h, level = 0;
        std::vector<uint8_t> next;
        while (lw > 1 || lh > 1) {
            // Halves are rounded down and stop at 1, the sizes GL expects of a mipmap chain: 5 x
            // 2, then 2 x 1, then 1 x 1.
            const int nw = std::max(1, lw / 2), nh = std::max(1, lh / 2);
            next.assign(static_cast<size_t>(nw) * static_cast<size_t>(nh) * 4, 0);
            for (int y = 0; y < nh; ++y) {
                // The clamp matters once a side is down to 1: both rows are then row 0 and the
                // average runs along the other side alone. With an odd size the last row or column
                // is left out.
                const int y0 = std::min(2 * y, lh - 1), y1 = std::min(2 * y + 1, lh - 1);
                for (int x = 0; x < nw; ++x) {
                    const int x0 = std::min(2 * x, lw - 1), x1 = std::min(2 * x + 1, lw - 1);
                    // Averaging the channels separately is right because the colours are
                    // premultiplied: clear texels add no colour. The 2 added to the sum rounds it,
                    // so 1, 2, 2 and 2 give 9 / 4 = 2.
                    for (int c = 0; c < 4; ++c) {
                        auto at = [&](int xx, int yy) {
                            return static_cast<unsigned>(
                                px[(static_cast<size_t>(yy) * static_cast<size_t>(lw) + static_cast<size_t>(xx)) * 4 +
                                   static_cast<size_t>(c)]);
                        };
                        next[(static_cast<size_t>(y) * static_cast<size_t>(nw) + static_cast<size_t>(x)) * 4 +
                             static_cast<size_t>(c)] =
                            static_cast<uint8_t>((at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
                    }
                }
            }
            // The level just made becomes the source of the next one.
            px.swap(next);
            lw = nw;
            lh = nh;
            glTexImage2D(GL_TEXTURE_2D, ++level, GL_RGBA8, lw, lh, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        }
        // The highest level must be named: GL treats a mipmapped texture with missing levels as
        // incomplete. A 4 x 2 texture ends at level 2.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);
    } else {
        // Set in this case too, as the same texture may have had mipmaps before.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    smooth ? (mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR) : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    return tex;
}

// Returns the GL texture for `texture`, uploading it when new or when its version has changed; the
// version is the one sign of change it looks at. If `prepared` is used, its contents are moved
// away. Mipmaps are asked for, but uploadPrepared makes them only for smooth textures.
GLuint Renderer::Impl::gpuTexture(const std::shared_ptr<Texture>& texture, std::vector<uint8_t>* prepared) {
    const std::shared_ptr<Texture>& t = texture && texture->width() > 0 ? texture : whiteTexture;
    GpuTexture& g = textures[t->uid()];
    g.lastUsed = frame;
    if (g.tex && g.version == t->version()) return g.tex;
    g.owner = t;
    if (prepared && prepared->size() == static_cast<size_t>(t->width()) * static_cast<size_t>(t->height()) * 4)
        g.tex = uploadPrepared(g.tex, t->width(), t->height(), std::move(*prepared), t->repeat, t->smooth, true);
    else
        g.tex = uploadTexture(g.tex, t->width(), t->height(), t->pixels(), t->repeat, t->smooth, true);
    g.version = t->version();
    return g.tex;
}

// Gives the raster for a text at a pixel size, making it anew when something in the request
// differs. There is one entry per Text, so a text that changes its size on screen is rasterised
// again. Returns nullptr when it cannot be drawn, and the caller then leaves it out.
Renderer::Impl::TextEntry* Renderer::Impl::textEntry(const Text& text, int pixelSize, int wrapPx) {
    TextEntry& e = texts[text.id()];
    e.lastUsed = frame;
    TextRasterRequest req;
    req.text = text.text;
    req.font = text.font;
    req.pixelSize = pixelSize;
    req.align = static_cast<int>(text.alignment);
    req.wrapWidth = wrapPx;
    // The outline is 8 percent of the letter size and at least one pixel: 24 pixels give 1.92, so
    // 2, and 10 give 0.8, so 1.
    req.outline = text.outlineColor.a > 0 ? std::max(1, static_cast<int>(std::lround(pixelSize * 0.08f))) : 0;
    req.lineSpacing = text.lineSpacing;
    const TextRasterRequest& o = e.request;
    const bool same = e.fillTex && o.text == req.text && o.font == req.font && o.pixelSize == req.pixelSize &&
                      o.align == req.align && o.wrapWidth == req.wrapWidth && o.outline == req.outline &&
                      o.lineSpacing == req.lineSpacing;
    // A text with a texture of its own keeps it while its request stays the same; only those
    // placed in the atlas have to follow a restart.
    if (same) {
        // The atlas started over since: the text takes a new place there.
        if (!e.fill && e.atlasGeneration != textAtlas.generation) placeText(e);
        return &e;
    }
    // A failure is remembered with its font, so the same font is not tried again in each frame and
    // the warning is not repeated.
    if (e.failed && o.font == req.font) return nullptr;
    TextRaster raster;
    std::string error;
    // Stored before the attempt, because the check above compares the font of the last request
    // even when that one failed.
    e.request = req;
    if (!rasterizeText(req, raster, error)) {
        if (!e.failed) log::warn("text '" + text.object().name() + "': " + error);
        e.failed = true;
        return nullptr;
    }
    e.failed = false;
    e.width = raster.width;
    e.height = raster.height;
    e.fillPixels = preparedPixels(raster.width, raster.height, raster.fill);
    e.outlinePixels = raster.outline.empty() ? std::vector<uint8_t>{}
                                             : preparedPixels(raster.width, raster.height, raster.outline);
    placeText(e);
    return &e;
}

bool Renderer::Impl::placeInAtlas(const std::vector<uint8_t>& px, int w, int h, Vec4& uv) {
    // A clear texel all round, so filtering at the edges never reaches the neighbours.
    const auto at = textAtlas.packer.add(w + 2, h + 2);
    if (!at) return false;
    // For a raster of 30 x 10 the cell is 32 x 12 and starts out clear. The rows are copied one
    // texel in from the left and one up, which leaves the frame around them.
    std::vector<uint8_t> framed(static_cast<size_t>(w + 2) * static_cast<size_t>(h + 2) * 4, 0);
    for (int y = 0; y < h; ++y)
        std::copy_n(&px[static_cast<size_t>(y) * static_cast<size_t>(w) * 4], static_cast<size_t>(w) * 4,
                    &framed[(static_cast<size_t>(y + 1) * static_cast<size_t>(w + 2) + 1) * 4]);
    glBindTexture(GL_TEXTURE_2D, textAtlas.tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, at->x, at->y, w + 2, h + 2, GL_RGBA, GL_UNSIGNED_BYTE, framed.data());
    const float size = static_cast<float>(kTextAtlasSize);
    // The uvs leave the frame out. The raster of 30 x 10 in a cell at (0, 0) gets 1/2048 to
    // 31/2048 across and 1/2048 to 11/2048 up. `uv` is not touched when there is no room.
    uv = Vec4(static_cast<float>(at->x + 1), static_cast<float>(at->y + 1), static_cast<float>(at->x + 1 + w),
              static_cast<float>(at->y + 1 + h)) /
         size;
    return true;
}

void Renderer::Impl::placeText(TextEntry& e) {
    const bool outline = !e.outlinePixels.empty();
    // Both rasters must fit. If the fill finds a place and the outline does not, that place stays
    // unused until the atlas starts over, and both get textures of their own.
    if (placeInAtlas(e.fillPixels, e.width, e.height, e.fillUv) &&
        (!outline || placeInAtlas(e.outlinePixels, e.width, e.height, e.outlineUv))) {
        e.atlasGeneration = textAtlas.generation;
        e.fillTex = textAtlas.tex;
        e.outlineTex = outline ? textAtlas.tex : 0;
        // The text may have had its own textures from an earlier request; they are given up now
        // that the quads sample the atlas. GL ignores the zeros.
        GLuint own[] = {e.fill, e.outline};
        glDeleteTextures(2, own);
        e.fill = e.outline = 0;
        return;
    }
    // No room: this frame the text keeps textures of its own (the quads drawn so far still read the
    // atlas); the atlas starts over at the next frame unless the raster is larger than all of it.
    if (e.width + 2 <= kTextAtlasSize && e.height + 2 <= kTextAtlasSize) textAtlas.full = true;
    // Passed as a copy, so the entry still has its pixels. There are no mipmaps, since text is
    // rasterised at about the size it is drawn.
    e.fill = uploadPrepared(e.fill, e.width, e.height, e.fillPixels, false, true, false);
    e.fillUv = {0, 0, 1, 1};
    e.fillTex = e.fill;
    if (outline) {
        e.outline = uploadPrepared(e.outline, e.width, e.height, e.outlinePixels, false, true, false);
        e.outlineUv = {0, 0, 1, 1};
    } else if (e.outline) {
        // The text had an outline in an earlier request and has none now.
        glDeleteTextures(1, &e.outline);
        e.outline = 0;
    }
    e.outlineTex = e.outline;
    e.atlasGeneration = 0;
}

// ---------------------------------------------------------------- collection

void Renderer::Impl::collect() {
    // The lists are emptied before the engine is looked for, so that without one the last frame's
    // objects are not drawn again. Emptying keeps their memory for the next filling.
    opaque.clear();
    transparentMeshes.clear();
    looseElements.clear();
    canvases.clear();
    transparent.clear();
    if (!Engine::exists()) return;
    for (SceneObject* root : Engine::get().roots())
        if (root && !root->isTemplate()) visit(*root, Mat4(1), nullptr);
}

// Sorts one object and everything below it into the frame's lists. An inactive or dying object
// ends the walk there, which hides its children too. The world matrix is passed down, so it costs
// one product per object however deep the tree is.
void Renderer::Impl::visit(SceneObject& o, const Mat4& parentWorld, CanvasDraw* canvas) {
    if (!o.activeSelf() || o.isPendingDestroy()) return;
    const Mat4 world = parentWorld * o.transform().localMatrix();
    // Inside a canvas no canvas starts, so `canvases` does not grow and pointers into it hold.
    CanvasDraw* inCanvas = canvas;
    // An index instead of a pointer, because canvases.push_back may move the elements. SIZE_MAX
    // means that no canvas starts at this object.
    size_t myCanvas = SIZE_MAX;
    // A pass of its own for canvases: an image listed before the Canvas on the same object still
    // has to find it. A canvas inside another one is passed over, and its content joins the outer
    // one.
    for (const auto& bp : o.behaviours()) {
        const Behaviour* b = bp.get();
        if (!b->enabled()) continue;
        const BehaviourType* t = &b->type();
        if (t == tCanvas && !canvas) {
            const auto* c = static_cast<const Canvas*>(b);
            myCanvas = canvases.size();
            // A canvas meant for a camera but without one is drawn as an overlay.
            const bool overlay = c->renderMode == CanvasMode::Overlay || !c->camera();
            canvases.push_back({c, c->sortingOrder, overlay ? -1.0f : c->planeDistance, canvases.size(), {}});
        }
    }
    auto canvasHere = [&]() -> CanvasDraw* { return myCanvas != SIZE_MAX ? &canvases[myCanvas] : inCanvas; };
    const bool overlay = [&] {
        CanvasDraw* c = canvasHere();
        return c && c->depth < 0;
    }();
    for (const auto& bp : o.behaviours()) {
        const Behaviour* b = bp.get();
        if (!b->enabled()) continue;
        const BehaviourType* t = &b->type();
        if (t == tMeshRenderer) {
            const auto* r = static_cast<const MeshRenderer*>(b);
            const MeshFilter* f = o.getBehaviour<MeshFilter>();
            if (!f || !f->mesh || r->materials.empty()) continue;
            const int subs = std::max(1, f->mesh->subMeshCount());
            for (int s = 0; s < subs; ++s) {
                // The last material serves the sub-meshes left over: three sub-meshes with two
                // materials use 0, 1 and 1.
                const auto& mat = r->materials[std::min(static_cast<size_t>(s), r->materials.size() - 1)];
                if (!mat) continue;
                if (overlay) {
                    // Only meshes of overlay canvases join the canvas. Those under a camera canvas
                    // go on to the world lists below and are sorted by their own depth.
                    canvasHere()->elements.push_back({ElementKind::Mesh, b, world, s, mat.get()});
                    continue;
                }
                const Vec3 centre = Vec3(world * Vec4(f->mesh->bounds().center(), 1));
                // Distance along the camera's view direction, negative behind it. camPos and
                // camForward must already be this frame's, so draw sets them before it calls
                // collect.
                const float depth = glm::dot(centre - camPos, camForward);
                MeshDraw d{detailFor(f->mesh, world, depth), s, mat.get(), world, depth};
                if (mat->isTransparent())
                    transparentMeshes.push_back(d);
                else
                    opaque.push_back(d);
            }
            continue;
        }
        ElementKind kind;
        if (t == tImage)
            kind = ElementKind::Image;
        else if (t == tText)
            kind = ElementKind::Text;
        else if (t == tSprite)
            kind = ElementKind::Sprite;
        else if (t == tParticles)
            kind = ElementKind::Particles;
        else
            continue;
        // Outside a canvas an Image is dropped; the other kinds are drawn in the world by their
        // own transform.
        if (CanvasDraw* c = canvasHere())
            c->elements.push_back({kind, b, world});
        else if (kind != ElementKind::Image)
            looseElements.push_back({kind, b, world});
    }
    // Children come after the object's own elements and in their listed order. Inside a canvas
    // that order is the painting order, so a child covers its parent and a later sibling an
    // earlier one.
    const std::vector<Transform*> kids = o.transform().children();
    for (Transform* k : kids)
        visit(k->object(), world, canvasHere());
}

// ---------------------------------------------------------------- commands

void Renderer::Impl::addInstance(const MeshDraw& d) {
    // Starts zeroed, which settles the fourth emission value that nothing below sets. Materials
    // that differ only in what is stored here can still share one draw call.
    Instance in{};
    std::copy_n(glm::value_ptr(d.world), 16, in.model);
    const Material& m = *d.material;
    const Vec4 c(m.color.r, m.color.g, m.color.b, m.color.a);
    std::copy_n(glm::value_ptr(c), 4, in.color);
    in.uvST[0] = m.mainTextureScale.x;
    in.uvST[1] = m.mainTextureScale.y;
    in.uvST[2] = m.mainTextureOffset.x;
    in.uvST[3] = m.mainTextureOffset.y;
    const Material::ShaderProperties& p = m.shaderProperties();
    in.emission[0] = p.emission.r;
    in.emission[1] = p.emission.g;
    in.emission[2] = p.emission.b;
    // fogFree reads the first two values back from here, so their places are fixed for the CPU as
    // well as for the shader.
    in.extra[0] = p.heightFogStart;
    in.extra[1] = p.heightFogEnd;
    in.extra[2] = p.smooth;
    in.extra[3] = m.shading == Shading::Unlit ? 1.0f : 0.0f;
    instances.push_back(in);
}

bool Renderer::Impl::fogFree(const Vec3& p, const Instance& in) const {
    // Short of where either fog begins, with a margin for the rasteriser's interpolation: the fog's
    // amount there is exactly none. The distance is convex and the height linear over a triangle,
    // so a triangle whose corners all pass has no pixel that the fog reaches.
    if (distanceFog && glm::length(p - camPos) > fogStart - 1e-4f * std::max(1.0f, std::abs(fogStart)))
        return false;
    // Height fog counts when its end lies above its start, and it reaches points below the end.
    // With start 0 and end 2, a point must be higher than 2.0002 to pass. The distance test above
    // works likewise: with fogStart 50, a point up to 49.995 away passes.
    const float heightFogEnd = in.extra[1];
    return !(heightFogEnd > in.extra[0]) || p.y > heightFogEnd + 1e-4f * std::max(1.0f, std::abs(heightFogEnd));
}

// Moves the copies of small meshes into one world-space vertex list and settles which commands can
// do without fog. It changes the variants of the commands, so it must run after buildCommands and
// before anything is uploaded or drawn.
void Renderer::Impl::mergeSmallMeshes() {
    batchVertices.clear();
    batchIndices.clear();
    for (Cmd& c : cmds) {
        c.batchFirst = -1;
        if (c.kind != Cmd::Kind::Mesh) continue;
        // The programs without fog exist for untextured, faceted shading alone, so other commands
        // are not worth testing. Flat meshes that are not faceted yet count too, since merging
        // makes them so.
        const bool litByFace = (c.variant & kMeshFaceted) || !(c.variant & kMeshSmooth);
        bool noFog = litByFace && !(c.variant & kMeshTextured);
        if (c.count < kBatchMinInstances || c.mesh->vertices.empty()) {
            // Drawn instanced: the box of each instance's vertices tells whether the fog reaches it.
            if (!(c.variant & kMeshFaceted)) continue;
            // If the eight corners of the box are free of fog, so is everything in it: the
            // farthest and the lowest point of a box are corners. The test stops at the first
            // corner that fails.
            for (int i = 0; i < c.count && noFog; ++i) {
                const Instance& in = instances[static_cast<size_t>(c.first + i)];
                const Mat4 m = glm::make_mat4(in.model);
                for (int k = 0; k < 8 && noFog; ++k) {
                    // The bits of k choose the side on each axis: 5 is highest x, lowest y,
                    // highest z.
                    const Vec3 corner((k & 1) ? c.mesh->highest.x : c.mesh->lowest.x,
                                      (k & 2) ? c.mesh->highest.y : c.mesh->lowest.y,
                                      (k & 4) ? c.mesh->highest.z : c.mesh->lowest.z);
                    noFog = fogFree(Vec3(m * Vec4(corner, 1)), in);
                }
            }
            if (noFog) c.variant |= kMeshNoFog;
            continue;
        }
        // The range fits both forms of the mesh, because giveFacesOwnCorners changes which
        // vertices a triangle names but not the number or order of the triangles.
        const auto [firstIndex, indexCount] = c.mesh->subs[static_cast<size_t>(c.sub)];
        // Flat meshes whose faces share their corners (spheres, cylinders) are merged in the form
        // whose faces each end on a corner with their own normal: a face is then lit once, in the
        // vertex shader, instead of at every pixel from screen derivatives, the same light either way.
        const bool ownCorners = !(c.variant & kMeshSmooth) && !(c.variant & kMeshFaceted) &&
                                !c.mesh->facetedVertices.empty();
        const std::vector<float>& mv = ownCorners ? c.mesh->facetedVertices : c.mesh->vertices;
        const std::vector<uint32_t>& mi = ownCorners ? c.mesh->facetedIndices : c.mesh->indices;
        const size_t vertexCount = mv.size() / 8;
        c.batchFirst = static_cast<int>(batchIndices.size());
        // Faces turned away from the camera are left out here, where the vertices are moved anyway:
        // a software rasteriser would shade their corners before culling them.
        const bool cullHere = c.cull && c.pass == kWorldPass && camera;
        for (int i = 0; i < c.count; ++i) {
            const Instance& in = instances[static_cast<size_t>(c.first + i)];
            // Indices of each copy are moved up by the vertices before it: in a fresh batch the
            // second copy of a 24-vertex box starts at 24. `base` is taken before the loop that
            // adds the vertices.
            const uint32_t base = static_cast<uint32_t>(batchVertices.size());
            const Mat4 m = glm::make_mat4(in.model);
            const glm::mat3 a(m);
            // The cofactor matrix keeps normals right under non-uniform scale, as the shader does.
            const glm::mat3 cof(glm::cross(a[1], a[2]), glm::cross(a[2], a[0]), glm::cross(a[0], a[1]));
            for (size_t v = 0; v < vertexCount; ++v) {
                const float* src = &mv[v * 8];
                const Vec3 p = Vec3(m * Vec4(src[0], src[1], src[2], 1));
                const Vec3 n = cof * Vec3(src[3], src[4], src[5]);
                BatchVertex& out = batchVertices.emplace_back();
                out.pos[0] = p.x, out.pos[1] = p.y, out.pos[2] = p.z;
                out.normal[0] = n.x, out.normal[1] = n.y, out.normal[2] = n.z;
                // Scale first, then offset, so the batch needs no uvST of its own: u 0.5 with
                // scale 2 and offset 0.25 becomes 1.25.
                out.uv[0] = src[6] * in.uvST[0] + in.uvST[2];
                out.uv[1] = src[7] * in.uvST[1] + in.uvST[3];
                std::copy_n(in.color, 4, out.color);
                std::copy_n(in.emission, 4, out.emission);
                std::copy_n(in.extra, 4, out.extra);
                // Once false it stays false: a single vertex in reach of the fog keeps the whole
                // command on the fogged program.
                if (noFog) noFog = fogFree(p, in);
            }
            for (int k = 0; k + 2 < indexCount; k += 3) {
                const uint32_t i0 = mi[static_cast<size_t>(firstIndex + k)],
                               i1 = mi[static_cast<size_t>(firstIndex + k + 1)],
                               i2 = mi[static_cast<size_t>(firstIndex + k + 2)];
                if (cullHere) {
                    // The sign tells on which side of the face's plane the camera is. With the
                    // face at the origin and its cross product along +y, a camera at height 5
                    // keeps it and one at -5 drops it. A face seen exactly edge-on gives 0 and
                    // stays.
                    const Vec3 pa = glm::make_vec3(batchVertices[base + i0].pos),
                               pb = glm::make_vec3(batchVertices[base + i1].pos),
                               pd = glm::make_vec3(batchVertices[base + i2].pos);
                    // Front faces wind clockwise seen from outside: their cross product points out.
                    if (glm::dot(glm::cross(pb - pa, pd - pa), camPos - pa) < 0) continue;
                }
                batchIndices.insert(batchIndices.end(), {base + i0, base + i1, base + i2});
            }
        }
        // Can be 0 when every face looks away. batchFirst is still set, and that is what marks the
        // command as merged.
        c.batchCount = static_cast<int>(batchIndices.size()) - c.batchFirst;
        // Set before the fog bit, which is valid only together with the faceted one. A small flat
        // mesh either was faceted already or has just been merged in the form that is.
        if (ownCorners) c.variant |= kMeshFaceted;
        if (noFog) c.variant |= kMeshNoFog;
    }
}

// Adds one sub-mesh to the commands, joining the last command if it can. Joining looks no further
// back than that, which is why the opaque list is sorted by the same properties first and why
// transparent meshes keep their order.
void Renderer::Impl::emitMesh(const MeshDraw& d, int pass, bool depthWrite) {
    GpuMesh* g = gpuMesh(*d.mesh);
    // A mesh without vertices, a sub-mesh it does not have or one without triangles leaves no
    // command behind.
    if (!g || d.sub >= static_cast<int>(g->subs.size()) || g->subs[static_cast<size_t>(d.sub)].second == 0)
        return;
    const bool textured = d.material->mainTexture && d.material->mainTexture->width() > 0;
    const GLuint tex = textured ? gpuTexture(d.material->mainTexture) : 0;
    const bool cull = d.material->shaderProperties().cull;
    const bool smooth = d.material->shaderProperties().smooth > 0.5f;
    const int variant = (textured ? kMeshTextured : 0) | (smooth ? kMeshSmooth : 0) |
                        (!smooth && g->faceted ? kMeshFaceted : 0);
    if (!cmds.empty()) {
        Cmd& last = cmds.back();
        // What one draw call must share. The last condition asks that the command's instances end
        // where the new one goes, since a call covers one unbroken range. Ten equal boxes in ten
        // colours become a single command with count 10, as the colour is stored per instance.
        if (last.kind == Cmd::Kind::Mesh && last.mesh == g && last.sub == d.sub && last.tex == tex &&
            last.variant == variant &&
            last.cull == cull && last.blend == d.material->blend && last.pass == pass &&
            last.depthWrite == depthWrite && last.first + last.count == static_cast<int>(instances.size())) {
            addInstance(d);
            ++last.count;
            return;
        }
    }
    Cmd c{Cmd::Kind::Mesh};
    c.pass = pass;
    c.mesh = g;
    c.sub = d.sub;
    c.tex = tex;
    c.variant = variant;
    c.first = static_cast<int>(instances.size());
    c.count = 1;
    c.blend = d.material->blend;
    c.cull = cull;
    c.depthTest = true;
    c.depthWrite = depthWrite;
    addInstance(d);
    cmds.push_back(c);
}

// Appends one rectangle to `quads`, corners in the order bottom left, bottom right, top right, top
// left. Color must be premultiplied. `mipmapped` is the texture's size, or 0 when it is sampled
// without mipmaps.
void Renderer::Impl::emitQuad(const Vec3 corners[4], Vec4 uv, Vec4 color, GLuint tex, Vec2 mipmapped, int pass,
                              BlendMode blend, bool depthTest) {
    // A clear quad changes nothing when blended over. An additive one adds its colour whatever its
    // alpha says, so it is let through.
    if (color.a <= 0 && blend != BlendMode::Additive) return;
    const int index = static_cast<int>(quads.size() / 4);
    const Vec2 uvs[4] = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
    // Opaque is turned into ordinary blending here, so quads are drawn with two of the blend modes
    // at most.
    const BlendMode cmdBlend = blend == BlendMode::Opaque ? BlendMode::Transparent : blend;
    // The base-level programs are for quads blended over without a depth test. minifies needs
    // corners in pixels, so it is asked in the overlay pass alone; a world quad qualifies only if
    // its texture has no mipmaps.
    const bool baseLevel = cmdBlend == BlendMode::Transparent && !depthTest &&
                           (mipmapped.x <= 0 || (pass == kOverlayPass && !minifies(corners, uv, mipmapped)));
    // Quads keep their painter's order; consecutive ones share a draw call while their textures
    // fit in its slots (sprites, text and icons alternate all through a panel).
    int slot = -1;
    Cmd* into = nullptr;
    if (!cmds.empty()) {
        Cmd& last = cmds.back();
        // A quad drawn smaller than painted does not join base-level quads (it needs its mipmaps);
        // the other way round it does, sampling what it would anyway.
        if (last.kind == Cmd::Kind::Quads && last.pass == pass && last.blend == cmdBlend &&
            last.depthTest == depthTest && last.first + last.count == index && (baseLevel || !last.baseLevel)) {
            // An earlier slot with the same texture is used again before a free one is taken. With
            // kQuadTextures at 1 the slot is filled from the start, so another texture opens a new
            // command.
            for (int i = 0; i < last.quadTexCount; ++i)
                if (last.quadTex[static_cast<size_t>(i)] == tex) slot = i;
            if (slot < 0 && last.quadTexCount < kQuadTextures) {
                slot = last.quadTexCount++;
                last.quadTex[static_cast<size_t>(slot)] = tex;
            }
            if (slot >= 0) into = &last;
        }
    }
    if (!into) {
        Cmd c{Cmd::Kind::Quads};
        c.pass = pass;
        c.tex = tex;
        c.quadTex[0] = tex;
        c.quadTexCount = 1;
        // Counted in quads. It is valid because the four vertices are pushed further down, after
        // the command is chosen.
        c.first = index;
        c.count = 0;
        c.blend = cmdBlend;
        c.cull = false;
        c.depthTest = depthTest;
        c.depthWrite = false;
        c.baseLevel = baseLevel;
        cmds.push_back(c);
        into = &cmds.back();
        slot = 0;
    }
    ++into->count;
    for (int i = 0; i < 4; ++i)
        quads.push_back({corners[i].x, corners[i].y, corners[i].z, uvs[i].x, uvs[i].y, color.r, color.g,
                         color.b, color.a, static_cast<float>(slot)});
}

// Draws a sprite, or a plain rectangle when there is no sprite or texture, as one quad or nine.
// `size` and `pivot` are in local units, and borderUnitsPerPixel turns the border from picture
// pixels into those units.
void Renderer::Impl::emitSprite(const Mat4& world, const Sprite* sprite, Vec2 size, Vec2 pivot,
                                float borderUnitsPerPixel, Color color, bool flipX, bool flipY,
                                bool preserveAspect, int pass, bool depthTest) {
    if (color.a <= 0) return;
    const bool plain = !sprite || !sprite->texture;
    if (plain) sprite = nullptr;
    // Plain rectangles sample the middle of the atlas's white cell, so they batch with built-in art.
    const Vec4 white = whiteSprite ? whiteSprite->rect : Vec4(0, 0, 1, 1);
    // The middle half of the cell, away from its edges, so that filtering does not reach the
    // neighbouring art: a cell from 0 to 0.1 is sampled from 0.025 to 0.075.
    const Vec4 whiteMiddle =
        glm::mix(Vec4(white.x, white.y, white.x, white.y), Vec4(white.z, white.w, white.z, white.w),
                 Vec4(0.25f, 0.25f, 0.75f, 0.75f));
    const std::shared_ptr<Texture>& texture = plain ? (whiteSprite ? whiteSprite->texture : nullptr) : sprite->texture;
    const GLuint tex = gpuTexture(texture);
    const Vec2 mipmapped = mipmappedSize(texture.get());
    Vec4 uv = plain ? whiteMiddle : sprite->rect;
    // The pivot is a fraction of the size that falls on the local origin. A size of 100 x 40 with
    // pivot (0.5, 0) spans -50 to 50 across and 0 to 40 up.
    float x0 = -pivot.x * size.x, y0 = -pivot.y * size.y, x1 = x0 + size.x, y1 = y0 + size.y;
    if (preserveAspect && sprite && sprite->pixelSize.x > 0 && sprite->pixelSize.y > 0 && size.x != 0 &&
        size.y != 0) {
        // The side that is too long is shortened and the picture centred. A 200 x 100 picture
        // (want 2) in a 100 x 100 rectangle (have 1) keeps its width and gets a height of 100 * 1
        // / 2 = 50.
        const float want = sprite->pixelSize.x / sprite->pixelSize.y;
        const float have = std::abs(size.x / size.y);
        const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        float w = size.x, h = size.y;
        if (have > want)
            w = size.x * want / have;
        else
            h = size.y * have / want;
        x0 = cx - w / 2, x1 = cx + w / 2, y0 = cy - h / 2, y1 = cy + h / 2;
    }
    // Flipping swaps the texture coordinates and leaves the corners where they are, so size and
    // pivot are not affected.
    if (flipX) std::swap(uv.x, uv.z);
    if (flipY) std::swap(uv.y, uv.w);
    const Vec4 col = premultiplied(color);
    auto quad = [&](float ax, float ay, float bx, float by, float u0, float v0, float u1, float v1) {
        // Slices without width or height, such as those of a border that is 0, leave no quad
        // behind.
        if (bx - ax == 0 || by - ay == 0) return;
        const Vec3 c[4] = {Vec3(world * Vec4(ax, ay, 0, 1)), Vec3(world * Vec4(bx, ay, 0, 1)),
                           Vec3(world * Vec4(bx, by, 0, 1)), Vec3(world * Vec4(ax, by, 0, 1))};
        emitQuad(c, {u0, v0, u1, v1}, col, tex, mipmapped, pass, BlendMode::Transparent, depthTest);
    };
    // Keeping the proportions and stretching the middle exclude each other, so preserveAspect
    // turns slicing off.
    if (!sprite || !sprite->isSliced() || preserveAspect) {
        quad(x0, y0, x1, y1, uv.x, uv.y, uv.z, uv.w);
        return;
    }
    // Nine slices: the borders keep their size; they shrink together when the rectangle is smaller.
    const Vec4 b = sprite->border;
    float bl = b.x * borderUnitsPerPixel, bb = b.y * borderUnitsPerPixel, br = b.z * borderUnitsPerPixel,
          bt = b.w * borderUnitsPerPixel;
    const float w = std::abs(x1 - x0), h = std::abs(y1 - y0);
    if (bl + br > w && bl + br > 0) {
        // Two borders of 30 in a width of 40 are scaled by 40 / 60 and become 20 each. They meet
        // in the middle, and the middle column, now without width, is dropped.
        const float k = w / (bl + br);
        bl *= k, br *= k;
    }
    if (bb + bt > h && bb + bt > 0) {
        const float k = h / (bb + bt);
        bb *= k, bt *= k;
    }
    // A negative size runs from x0 down to x1. The signs make the borders step inwards in that
    // case too.
    const float sx = x1 >= x0 ? 1.0f : -1.0f, sy = y1 >= y0 ? 1.0f : -1.0f;
    const float xs[4] = {x0, x0 + sx * bl, x1 - sx * br, x1};
    const float ys[4] = {y0, y0 + sy * bb, y1 - sy * bt, y1};
    // At least one pixel, as the border's share of the picture is divided by it.
    const Vec2 px = glm::max(sprite->pixelSize, Vec2(1));
    const float du = uv.z - uv.x, dv = uv.w - uv.y;
    // The border's share of the picture, not of the rectangle, so it does not change when the
    // drawn borders shrink. A border of 16 in a 64-pixel sprite with u from 0 to 0.5 ends at 0.5 *
    // 16 / 64 = 0.125.
    const float us[4] = {uv.x, uv.x + du * (b.x / px.x), uv.z - du * (b.z / px.x), uv.z};
    const float vs[4] = {uv.y, uv.y + dv * (b.y / px.y), uv.w - dv * (b.w / px.y), uv.w};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            quad(xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1]);
}

// How many pixels one local unit upwards covers on screen, measured at the element's origin. Text
// uses it to choose its raster size.
float Renderer::Impl::pixelsPerUnit(const Mat4& world, int pass) const {
    const Vec4 a = world * Vec4(0, 0, 0, 1), b = world * Vec4(0, 1, 0, 1);
    // Overlay matrices are already in pixels, so the length is the answer.
    if (pass == kOverlayPass) return glm::length(Vec3(b - a));
    const Vec4 ca = viewProj * a, cb = viewProj * b;
    // A point at or behind the camera has no place on screen. The 0 makes emitElement leave the
    // text out.
    if (ca.w <= 1e-6f || cb.w <= 1e-6f) return 0;
    const Vec2 pa = Vec2(ca) / ca.w, pb = Vec2(cb) / cb.w;
    // Clip space is 2 wide and 2 high, hence the half. A difference of 0.1 upwards on a screen
    // 1080 high is 54 pixels.
    return glm::length((pb - pa) * Vec2(width, height) * 0.5f);
}

void Renderer::Impl::emitElement(const Element& e, int pass, bool depthTest) {
    switch (e.kind) {
    case ElementKind::Image: {
        const auto* img = static_cast<const Image*>(e.behaviour);
        emitSprite(e.world, img->sprite.get(), img->size, img->pivot, img->borderScale, img->color, false,
                   false, img->preserveAspect, pass, depthTest);
        break;
    }
    case ElementKind::Sprite: {
        const auto* sr = static_cast<const SpriteRenderer*>(e.behaviour);
        // One picture pixel in local units, for the borders: 100 pixels per unit give 0.01. The
        // lower limit keeps the division finite.
        const float bupp = sr->sprite ? 1.0f / std::max(1e-6f, sr->sprite->pixelsPerUnit) : 0.01f;
        emitSprite(e.world, sr->sprite.get(), sr->drawnSize(), {0.5f, 0.5f}, bupp, sr->color, sr->flipX,
                   sr->flipY, false, pass, depthTest);
        break;
    }
    case ElementKind::Text: {
        const auto* t = static_cast<const Text*>(e.behaviour);
        if (t->text.empty() || t->color.a <= 0 || t->fontSize <= 0) break;
        const float ppu = pixelsPerUnit(e.world, pass);
        // Larger text is drawn from a 256-pixel raster and stretched, and below 3 pixels it is
        // left out. Font size 20 at 2 pixels per unit is rasterised at 40.
        const int px = std::clamp(static_cast<int>(std::lround(t->fontSize * ppu)), 0, 256);
        if (px < 3) break;
        // The way back from raster texels to local units, 20 / 40 = 0.5 in that example. It uses
        // the rounded and clamped size, so the text keeps its layout size whatever raster it got.
        const float localPerTexel = t->fontSize / static_cast<float>(px);
        const Rect r = t->rect();
        // The wrap width goes to the rasteriser in texels: a box 300 units wide at 0.5 units per
        // texel wraps at 600. Zero turns wrapping off.
        const int wrapPx = t->wrap ? std::max(1, static_cast<int>(r.width / localPerTexel)) : 0;
        TextEntry* te = textEntry(*t, px, wrapPx);
        if (!te) break;
        const float lw = static_cast<float>(te->width) * localPerTexel,
                    lh = static_cast<float>(te->height) * localPerTexel;
        float x0 = t->alignment == TextAlign::Left    ? r.x
                   : t->alignment == TextAlign::Right ? r.x + r.width - lw
                                                      : r.x + (r.width - lw) / 2;
        float y0 = r.y + (r.height - lh) / 2;
        Vec3 c[4] = {Vec3(e.world * Vec4(x0, y0, 0, 1)), Vec3(e.world * Vec4(x0 + lw, y0, 0, 1)),
                     Vec3(e.world * Vec4(x0 + lw, y0 + lh, 0, 1)), Vec3(e.world * Vec4(x0, y0 + lh, 0, 1))};
        // Screen text that is not turned lands on whole pixels: one texel per pixel stays crisp.
        if (pass == kOverlayPass && std::abs(e.world[0][1]) < 1e-4f && std::abs(e.world[1][0]) < 1e-4f) {
            // One shift for all four corners, so the quad keeps its size. A first corner at (10.4,
            // 7.7) moves by (-0.4, 0.3).
            const Vec3 snap = glm::round(c[0]) - c[0];
            for (Vec3& v : c)
                v += Vec3(snap.x, snap.y, 0);
        }
        // The outline goes first, so that the fill drawn after it covers its inner part.
        if (te->outlineTex)
            emitQuad(c, te->outlineUv, premultiplied(t->outlineColor), te->outlineTex, Vec2(0), pass,
                     BlendMode::Transparent, depthTest);
        emitQuad(c, te->fillUv, premultiplied(t->color), te->fillTex, Vec2(0), pass, BlendMode::Transparent,
                 depthTest);
        break;
    }
    case ElementKind::Particles: {
        const auto* ps = static_cast<const ParticleSystem*>(e.behaviour);
        if (ps->particles().empty()) break;
        const Sprite* sp = ps->sprite ? ps->sprite.get() : dotSprite.get();
        const GLuint tex = gpuTexture(sp ? sp->texture : nullptr);
        const Vec2 mipmapped = mipmappedSize(sp ? sp->texture.get() : nullptr);
        const Vec4 uv = sp ? sp->rect : Vec4(0, 0, 1, 1);
        // Particles in world space have left their emitter's transform, so its scale does not
        // apply. Otherwise the length of the x axis stands for the scale in all directions.
        const float localScale = ps->worldSpace ? 1.0f : glm::length(Vec3(e.world[0]));
        // The quads are spanned by the camera's own axes and so face it from wherever it looks. In
        // an overlay the screen's axes take their place.
        Vec3 right = camRight, up = camUp;
        if (pass == kOverlayPass) right = {1, 0, 0}, up = {0, 1, 0};
        const BlendMode blend = ps->additive ? BlendMode::Additive : BlendMode::Transparent;
        for (const auto& p : ps->particles()) {
            // The share of its life a particle has used up, which blends size and colour. Going
            // from size 1 to 0 at a quarter of its life gives 0.75, and s is half of that, 0.375,
            // as corners are measured from the centre.
            const float k = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
            const float s = (ps->startSize + (ps->endSize - ps->startSize) * k) * localScale * 0.5f;
            const Color col{ps->startColor.r + (ps->endColor.r - ps->startColor.r) * k,
                            ps->startColor.g + (ps->endColor.g - ps->startColor.g) * k,
                            ps->startColor.b + (ps->endColor.b - ps->startColor.b) * k,
                            ps->startColor.a + (ps->endColor.a - ps->startColor.a) * k};
            const Vec3 centre = ps->worldSpace ? p.position : Vec3(e.world * Vec4(p.position, 1));
            const Vec3 c[4] = {centre - right * s - up * s, centre + right * s - up * s,
                               centre + right * s + up * s, centre - right * s + up * s};
            emitQuad(c, uv, premultiplied(col), tex, mipmapped, pass, blend, depthTest);
        }
        break;
    }
    case ElementKind::Mesh: {
        // Elements of this kind come from overlay canvases alone. They are drawn in canvas order,
        // so the depth is given as 0, and the full mesh is used without a choice of detail.
        const auto* r = static_cast<const MeshRenderer*>(e.behaviour);
        const MeshFilter* f = r->object().getBehaviour<MeshFilter>();
        if (!f || !f->mesh) break;
        emitMesh({&f->mesh, e.sub, e.material, e.world, 0}, pass, !e.material->isTransparent());
        break;
    }
    }
}

// Turns the frame's lists into commands in the order they are drawn: opaque meshes, then
// everything transparent, then the overlays. execute follows that order without sorting again.
void Renderer::Impl::buildCommands() {
    instances.clear();
    quads.clear();
    cmds.clear();
    // Opaque meshes grouped by what a draw call can share; colours travel per instance.
    std::stable_sort(opaque.begin(), opaque.end(), [](const MeshDraw& a, const MeshDraw& b) {
        // Each key is something emitMesh compares before it joins two draws, so equal ones end up
        // side by side. The ids are compared instead of addresses, which keeps the order the same
        // from run to run when the ids are.
        const uint64_t ma = (*a.mesh)->uid(), mb = (*b.mesh)->uid();
        if (ma != mb) return ma < mb;
        if (a.sub != b.sub) return a.sub < b.sub;
        const uint64_t ta = a.material->mainTexture ? a.material->mainTexture->uid() : 0;
        const uint64_t tb = b.material->mainTexture ? b.material->mainTexture->uid() : 0;
        if (ta != tb) return ta < tb;
        const bool sa = a.material->shaderProperties().smooth > 0.5f, sb = b.material->shaderProperties().smooth > 0.5f;
        // Once the two differ, the one without the property goes first here, and for culling below
        // the one that has it. Either way is fine as long as the order is consistent.
        if (sa != sb) return sb;
        const bool ca = a.material->shaderProperties().cull, cb = b.material->shaderProperties().cull;
        if (ca != cb) return ca;
        // Nearest first inside a batch: the depth test then spares the shading of what is hidden.
        return a.depth < b.depth;
    });
    for (const MeshDraw& d : opaque)
        emitMesh(d, kWorldPass, true);
    skyAt = cmds.size();

    // Transparent things back to front; a camera canvas sorts as one thing at its plane distance.
    size_t seq = 0;
    // `seq` counts across the three lists, so at equal order and depth meshes come before loose
    // elements, and those before camera canvases.
    for (size_t i = 0; i < transparentMeshes.size(); ++i)
        transparent.push_back({0, transparentMeshes[i].depth, seq++, 0, i});
    for (size_t i = 0; i < looseElements.size(); ++i) {
        const Element& e = looseElements[i];
        // Particles keep order 0 like the meshes; sprites and texts bring their own.
        int order = 0;
        if (e.kind == ElementKind::Sprite)
            order = static_cast<const SpriteRenderer*>(e.behaviour)->sortingOrder;
        if (e.kind == ElementKind::Text) order = static_cast<const Text*>(e.behaviour)->sortingOrder;
        const Vec3 pos(e.world[3]);
        transparent.push_back({order, glm::dot(pos - camPos, camForward), seq++, 1, i});
    }
    for (size_t i = 0; i < canvases.size(); ++i)
        if (canvases[i].depth >= 0)
            transparent.push_back({canvases[i].order, canvases[i].depth, seq++, 2, i});
    // The sorting order outranks the depth: something with order 1 at distance 50 is drawn after,
    // and so over, something with order 0 at distance 5. Among equal orders the farther one goes
    // first.
    std::stable_sort(transparent.begin(), transparent.end(), [](const TransItem& a, const TransItem& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.seq < b.seq;
    });
    // Without a camera nothing transparent is emitted. The opaque commands were, but execute
    // passes over them.
    if (camera) {
        for (const TransItem& t : transparent) {
            if (t.kind == 0)
                emitMesh(transparentMeshes[t.index], kWorldPass, false);
            else if (t.kind == 1)
                emitElement(looseElements[t.index], kWorldPass, true);
            else
                for (const Element& e : canvases[t.index].elements)
                    emitElement(e, kWorldPass, true);
        }
    }

    // Overlay canvases over everything, lowest sorting order first.
    std::vector<const CanvasDraw*> overlays;
    for (const CanvasDraw& c : canvases)
        if (c.depth < 0) overlays.push_back(&c);
    std::stable_sort(overlays.begin(), overlays.end(),
                     [](const CanvasDraw* a, const CanvasDraw* b) { return a->order < b->order; });
    for (const CanvasDraw* c : overlays) {
        // Gives each overlay an empty depth buffer, so that its meshes hide each other but are not
        // hidden by the world or by a canvas below. It also keeps quads of two canvases from
        // joining one command across the clear.
        cmds.push_back({Cmd::Kind::ClearDepth});
        for (const Element& e : c->elements)
            emitElement(e, kOverlayPass, e.kind == ElementKind::Mesh);
    }
}

// Uploads the frame's arrays and issues the commands. Uploads come first, all in one go, because
// the commands refer to places in the finished buffers.
void Renderer::Impl::execute() {
    const bool hasCamera = camera != nullptr;
    // The sky's horizon colour serves for clearing and, further down, as the fog colour, so
    // distant meshes fade into what stands behind them.
    Color clear =
        hasCamera ? (camera->drawSky ? camera->skyHorizon : camera->backgroundColor) : Color{0, 0, 0, 1};
    glBindFramebuffer(GL_FRAMEBUFFER, window.framebuffer());
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Clearing obeys the masks and the scissor, so they are opened before glClear. A depth mask
    // left off would keep the last frame's depths.
    glDepthMask(GL_TRUE);
    glClearColor(clear.r, clear.g, clear.b, 1);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    // "Less or equal" lets the sky at the far plane pass against the cleared depth of 1.
    glDepthFunc(GL_LEQUAL);
    stats.drawCalls = 0;

    // Must come before the uploads, as it fills the batch arrays. The instances are uploaded whole
    // even where they were merged, so `first` stays right for the commands still drawn instanced.
    mergeSmallMeshes();
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
                 instances.data(), GL_STREAM_DRAW);
    if (!batchVertices.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, batchVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batchVertices.size() * sizeof(BatchVertex)),
                     batchVertices.data(), GL_STREAM_DRAW);
        // The index buffer belongs to the vertex array, so that has to be bound for its upload.
        glBindVertexArray(batchVao);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(batchIndices.size() * sizeof(uint32_t)),
                     batchIndices.data(), GL_STREAM_DRAW);
        glBindVertexArray(0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(QuadVertex)), quads.data(),
                 GL_STREAM_DRAW);
    const size_t quadCount = quads.size() / 4;
    if (quadCount > quadIboCapacity) {
        // Grows in leaps, so that a slowly rising number of quads does not mean a new buffer in
        // every frame. From 1, a frame with 300 quads makes it 300; one more makes it 300 * 2 +
        // 256 = 856.
        quadIboCapacity = std::max<size_t>(quadCount, quadIboCapacity * 2 + 256);
        // The index pattern does not depend on what the quads show, so the buffer is rebuilt only
        // when it grows. Quad q uses vertices q * 4 to q * 4 + 3 as two triangles.
        std::vector<uint32_t> idx;
        idx.reserve(quadIboCapacity * 6);
        for (uint32_t q = 0; q < quadIboCapacity; ++q)
            for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u})
                idx.push_back(q * 4 + k);
        glBindVertexArray(quadVao);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)),
                     idx.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
    }

    // Light and fog for the lit shader.
    Vec3 toLight = glm::normalize(Vec3(-0.3f, 0.8f, -0.5f));
    Color lightColor{1, 0.97f, 0.92f, 1};
    float intensity = 0.75f;
    Color ambSky{0.62f, 0.66f, 0.74f, 1}, ambGround{0.42f, 0.40f, 0.38f, 1};
    if (Light* l = Light::main()) {
        // A light shines along its forward axis; the shader gets the opposite direction, towards
        // the light.
        toLight = -glm::normalize(l->transform().forward());
        lightColor = l->color;
        intensity = l->intensity;
        ambSky = l->ambientSky;
        ambGround = l->ambientGround;
    } else {
        // The default sun: Euler (50, -30, 0), from above and behind the viewer's left shoulder.
        toLight = -glm::normalize(quatFromEuler({50, -30, 0}) * Vec3(0, 0, 1));
    }
    // Uniforms belong to a program, so every variant gets the frame's light and fog. The view
    // matrix is left to `use`, as it depends on the pass.
    for (const MeshProgram& m : meshPrograms) {
        if (!m.id) continue;
        glUseProgram(m.id);
        glUniform1i(m.tex, 0);
        glUniform3fv(m.camPos, 1, glm::value_ptr(camPos));
        glUniform3fv(m.toLight, 1, glm::value_ptr(toLight));
        glUniform3f(m.lightColor, lightColor.r * intensity, lightColor.g * intensity, lightColor.b * intensity);
        glUniform3f(m.ambSky, ambSky.r, ambSky.g, ambSky.b);
        glUniform3f(m.ambGround, ambGround.r, ambGround.g, ambGround.b);
        glUniform3f(m.fogColor, clear.r, clear.g, clear.b);
        // The same condition as distanceFog in draw, which fogFree relies on; the two must stay
        // alike. Start 20 and end 70 give the pair 20 and 1 / 50 = 0.02. A rate of 0 means no fog.
        if (hasCamera && camera->fogEnd > camera->fogStart && camera->fogEnd > 0)
            glUniform2f(m.fog, camera->fogStart, 1.0f / (camera->fogEnd - camera->fogStart));
        else
            glUniform2f(m.fog, 0, 0);
    }
    glActiveTexture(GL_TEXTURE0);

    // The sky: a grid at the far plane behind everything opaque, so the rasteriser shades only the
    // pixels that show it.
    auto drawSky = [&] {
        if (!hasCamera || !camera->drawSky) return;
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glUseProgram(skyProgram);
        const Mat4 inv = glm::inverse(viewProj);
        glUniformMatrix4fv(uSkyInv, 1, GL_FALSE, glm::value_ptr(inv));
        glUniform3f(uSkyTop, camera->skyTop.r, camera->skyTop.g, camera->skyTop.b);
        glUniform3f(uSkyHorizon, camera->skyHorizon.r, camera->skyHorizon.g, camera->skyHorizon.b);
        glUniform2f(uSkyCells, static_cast<float>(shaders::kSkyColumns), static_cast<float>(shaders::kSkyRows));
        // The sky has no vertex attributes, but a vertex array has to be bound to draw in core GL,
        // so an empty one is.
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, shaders::kSkyColumns * shaders::kSkyRows * 6);
        ++stats.drawCalls;
    };

    GLuint program = 0;
    int programPass = -1;
    auto use = [&](GLuint p, int pass) {
        // The matrix is stored in the program, so the same program needs a new one when the pass
        // changes. Comparing both spares the call while neither does.
        if (program == p && programPass == pass) return;
        program = p;
        programPass = pass;
        glUseProgram(p);
        const Mat4& vp = pass == kOverlayPass ? overlayProj : viewProj;
        GLint at = -1;
        for (const QuadProgram& q : quadPrograms)
            if (q.id == p) at = q.viewProj;
        for (const MeshProgram& m : meshPrograms)
            if (m.id == p) at = m.viewProj;
        glUniformMatrix4fv(at, 1, GL_FALSE, glm::value_ptr(vp));
    };
    // A software rasteriser bins a whole frame on this thread before its workers shade any of it:
    // handing over the work every few thousand triangles lets them shade the first batches while
    // the later ones are binned. A GPU driver takes the flush as a hint.
    size_t sinceFlush = 0;
    auto drawn = [&](size_t triangles) {
        sinceFlush += triangles;
        if (sinceFlush < kFlushTriangles) return;
        glFlush();
        sinceFlush = 0;
    };
    // Runs one step past the last command: when nothing follows the opaque meshes, skyAt equals
    // cmds.size() and the sky would otherwise be left out.
    for (size_t ci = 0; ci <= cmds.size(); ++ci) {
        if (ci == skyAt) {
            drawSky();
            // drawSky switched programs without telling `use`. Forgetting the remembered one makes
            // the next command set its program and matrix again.
            program = 0;
        }
        if (ci == cmds.size()) break;
        const Cmd& c = cmds[ci];
        if (c.kind == Cmd::Kind::ClearDepth) {
            // The command before may have turned depth writing off, and then the clear would do
            // nothing.
            glDepthMask(GL_TRUE);
            glClear(GL_DEPTH_BUFFER_BIT);
            continue;
        }
        // Overlays are drawn even when the scene has no camera.
        if (c.pass == kWorldPass && !hasCamera) continue;
        if (c.depthTest)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        glDepthMask(c.depthWrite ? GL_TRUE : GL_FALSE);
        if (c.blend == BlendMode::Opaque) {
            glDisable(GL_BLEND);
        } else {
            glEnable(GL_BLEND);
            if (c.blend == BlendMode::Additive)
                glBlendFunc(GL_ONE, GL_ONE);
            else
                glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
        if (c.cull)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        if (c.kind == Cmd::Kind::Mesh) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, c.tex);
        } else {
            // Counting down leaves texture unit 0 active when the loop ends.
            for (int i = c.quadTexCount - 1; i >= 0; --i) {
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
                glBindTexture(GL_TEXTURE_2D, c.quadTex[static_cast<size_t>(i)]);
            }
        }
        if (c.kind == Cmd::Kind::Mesh && c.batchFirst >= 0) {
            // The variant already has its faceted and fog bits from mergeSmallMeshes; the batched
            // bit selects the twin that reads world-space vertices.
            use(meshPrograms[c.variant | kMeshBatched].id, c.pass);
            glBindVertexArray(batchVao);
            glDrawElements(GL_TRIANGLES, c.batchCount, GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<size_t>(c.batchFirst) * sizeof(uint32_t)));
            // The statistics count the triangles of the copies as the scene has them, while
            // `drawn` is told the number left after culling, which is what the driver gets.
            stats.triangles += static_cast<size_t>(c.mesh->subs[static_cast<size_t>(c.sub)].second / 3) *
                               static_cast<size_t>(c.count);
            drawn(static_cast<size_t>(c.batchCount / 3));
        } else if (c.kind == Cmd::Kind::Mesh) {
            use(meshPrograms[c.variant].id, c.pass);
            glBindVertexArray(c.mesh->vao);
            // A pointer refers to the buffer bound at the moment it is set, so the instance buffer
            // has to be bound first.
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
            // The draw call counts instances from 0, so the pointers are moved to the command's
            // first one instead: instance 10 starts at byte 1280.
            const size_t base = static_cast<size_t>(c.first) * sizeof(Instance);
            for (GLuint a = 0; a < 8; ++a)
                glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                      reinterpret_cast<void*>(base + a * 16));
            const auto [firstIndex, count] = c.mesh->subs[static_cast<size_t>(c.sub)];
            glDrawElementsInstanced(
                GL_TRIANGLES, count, GL_UNSIGNED_INT,
                reinterpret_cast<void*>(static_cast<size_t>(firstIndex) * sizeof(uint32_t)), c.count);
            stats.triangles += static_cast<size_t>(count / 3) * static_cast<size_t>(c.count);
            drawn(static_cast<size_t>(count / 3) * static_cast<size_t>(c.count));
        } else {
            // Takes the smallest program with enough slots for the command. With a single slot
            // count k stays 0.
            int k = 0;
            while (k + 1 < kQuadPrograms && kQuadSlots[k] < c.quadTexCount)
                ++k;
            use(quadPrograms[2 * k + (c.baseLevel ? 1 : 0)].id, c.pass);
            glBindVertexArray(quadVao);
            // Six indices of four bytes per quad: a command that starts at quad 10 begins at byte
            // 240.
            glDrawElements(GL_TRIANGLES, c.count * 6, GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<size_t>(c.first) * 6 * sizeof(uint32_t)));
            stats.triangles += static_cast<size_t>(c.count) * 2;
        }
        ++stats.drawCalls;
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void Renderer::Impl::sweep() {
    // Now and then, free what the scene no longer uses.
    if (frame % 120 != 0) return;
    // Asks the weak owner, not the time of last use, so a mesh that is merely out of sight keeps
    // its buffers. It runs after execute, when no command needs its GpuMesh pointer any more.
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (it->second.owner.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.tex);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = texts.begin(); it != texts.end();) {
        // Texts have no owner to ask, so they go after more than 300 frames without being drawn.
        // One that comes back later is simply rasterised again. Its old place in the atlas stays
        // taken until the atlas starts over.
        if (frame - it->second.lastUsed > 300) {
            if (it->second.fill) glDeleteTextures(1, &it->second.fill);
            if (it->second.outline) glDeleteTextures(1, &it->second.outline);
            it = texts.erase(it);
        } else {
            ++it;
        }
    }
}

// One whole frame. Without a finished init or a living window it returns early and leaves the
// statistics as they were.
void Renderer::Impl::draw() {
    if (!ready || !hasWindow()) return;
    window.makeCurrent();
    ++frame;
    // At least one pixel each way, so that the aspect ratio below has no division by zero when the
    // window has no area.
    width = std::max(1, window.pixelWidth());
    height = std::max(1, window.pixelHeight());
    if (Engine::exists()) {
        Input& in = Engine::get().input();
        if (in.screenWidth() != width || in.screenHeight() != height) in.setScreenSize(width, height);
    }
    // The canvases are laid out before collect reads the transforms below them, or their content
    // would be drawn where it stood before.
    Canvas::updateAll();
    camera = Camera::main();
    // Zero stands for "no camera" and makes detailFor return the full mesh.
    pixelsPerUnitAtOne = 0;
    distanceFog = camera && camera->fogEnd > camera->fogStart && camera->fogEnd > 0;
    fogStart = camera ? camera->fogStart : 0;
    if (camera) {
        const float aspect = static_cast<float>(width) / static_cast<float>(height);
        const Mat4 proj = camera->projectionMatrix(aspect);
        viewProj = proj * camera->viewMatrix();
        // proj[1][1] scales height to clip space and half the height scales that to pixels. A
        // perspective of 60 degrees has 1.732 there, so on 1080 rows one unit at distance 1 covers
        // about 935 pixels.
        pixelsPerUnitAtOne = proj[1][1] * static_cast<float>(height) * 0.5f;
        camPos = camera->transform().position();
        const Quat r = camera->transform().rotation();
        camForward = r * Vec3(0, 0, 1);
        camRight = r * Vec3(1, 0, 0);
        camUp = r * Vec3(0, 1, 0);
    }
    // Screen space: pixels, y up, z away from the viewer like the world's (hence the mirror).
    overlayProj =
        glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -10000.0f, 10000.0f) *
        glm::scale(Mat4(1), Vec3(1, 1, -1));
    // Reset before the steps that count: execute adds its triangles up over the whole frame.
    stats = {};
    // The one moment when no command refers to the atlas yet. Starting over in the middle of a
    // frame would put new letters under quads already made. The texels are not wiped, as each new
    // place is written together with its frame.
    if (textAtlas.full) {
        textAtlas.packer.clear();
        ++textAtlas.generation;
        textAtlas.full = false;
    }
    collect();
    buildCommands();
    execute();
    stats.meshInstances = static_cast<int>(instances.size());
    stats.quads = static_cast<int>(quads.size() / 4);
    stats.drawn = true;
    sweep();
}

// With a closed window or a failed init the renderer exists all the same, but `ready` is false:
// frames are not drawn and screenshots are skipped with a warning.
Renderer::Renderer(Window& window, RendererOptions options) : m(std::make_unique<Impl>(window, options)) {
    if (window.isOpen()) m->ready = m->init();
}

Renderer::~Renderer() {
    m->destroyGl();
}

// With onlyWhenCapturing set, frames without a pending screenshot are passed over, and
// stats().drawn tells the caller so.
void Renderer::render() {
    if (m->options.onlyWhenCapturing && m->pendingShots.empty()) {
        m->stats.drawn = false;
        return;
    }
    drawFrame();
}

// Draws in any case and then serves the pending screenshots from that frame.
void Renderer::drawFrame() {
    m->draw();
    if (m->pendingShots.empty()) return;
    std::vector<std::string> shots;
    // Both lists are emptied before anything can fail, so a screenshot that cannot be made is
    // reported once and not tried again in later frames. They must be emptied together to stay in
    // step.
    shots.swap(m->pendingShots);
    const std::vector<bool> named = std::exchange(m->shotIsNamed, {});
    if (!m->ready || !m->hasWindow()) {
        for (const auto& s : shots)
            log::warn("screenshot " + s + " skipped: nothing can be rendered");
        return;
    }
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    // Read once for all the screenshots waiting, which therefore show the same frame.
    if (!m->window.readPixels(px, w, h)) {
        log::warn("screenshot skipped: the frame cannot be read back");
        return;
    }
    for (size_t i = 0; i < shots.size(); ++i) {
        const std::string& path = shots[i];
        std::string error;
        // A script's shot goes through writeShotPng, which takes a plain file name within shotsDir
        // and replaces only pictures the game wrote. The other requests name a full path.
        if (named[i] ? writeShotPng(m->options.shotsDir, path, w, h, px, error) : writePng(path, w, h, px, error))
            log::info("screenshot " + path + " (" + std::to_string(w) + " x " + std::to_string(h) + ")");
        else
            log::warn("screenshot failed: " + error);
    }
}

// Takes effect at the end of the next drawn frame. Each push here has its partner in shotIsNamed,
// and drawFrame reads the two by the same index.
void Renderer::requestScreenshot(std::string path) {
    m->pendingShots.push_back(std::move(path));
    m->shotIsNamed.push_back(false);
}

void Renderer::requestShot(std::string name) {
    m->pendingShots.push_back(std::move(name));
    m->shotIsNamed.push_back(true);
}
const RenderStats& Renderer::stats() const {
    return m->stats;
}
Window& Renderer::window() {
    return m->window;
}

// Makes the renderer, hands it to the engine and returns a plain pointer to it, or nullptr without
// a GL context. The engine owns it from then on, so the pointer, also held by the shot handler, is
// good only while the engine keeps this renderer.
Renderer* installRenderer(Engine& engine, Window& window, RendererOptions options) {
    if (!window.isOpen()) {
        log::warn("no rendering: the window has no GL context");
        return nullptr;
    }
    auto r = std::make_unique<Renderer>(window, options);
    // Taken before the move, after which `r` is empty.
    Renderer* raw = r.get();
    engine.setRenderer(std::move(r));
    engine.input().setScreenSize(window.pixelWidth(), window.pixelHeight());
    engine.input().setShotHandler([raw](const std::string& name) { raw->requestShot(name); });
    return raw;
}

// For callers that hold no renderer. The cast gives nullptr when the engine has none or one of
// another class, and the request is then logged and dropped.
void requestScreenshot(const std::string& path) {
    auto* r = Engine::exists() ? dynamic_cast<Renderer*>(Engine::get().renderer()) : nullptr;
    if (r)
        r->requestScreenshot(path);
    else
        log::info("screenshot " + path + " skipped: nothing is rendered in this run");
}

} // namespace sm
