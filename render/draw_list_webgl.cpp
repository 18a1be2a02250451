// Plays the draw list back with WebGL 1 in the page. Where it differs from the desktop's OpenGL 1.1: with no
// fixed-function pipeline, two shader pairs draw everything, one for coloured lines and quads and one for
// textured quads, whose texels show unchanged as GL 1.1's white modulates them; a texture name 0 draws plain
// white, as GL 1.1's default texture does. A quad is two triangles; a list's vertices go into one buffer,
// drawn with one call for each run of the same primitive and texture. The projection is always the screen
// space, and WebGL has no smoothing of points and lines. The coloured program is made when it is first
// needed, and each program's link is asked about only in a playback after its first drawing: a question is a
// wait for the browser's GPU process, and the first frame would wait for the compiler. A context that the
// browser takes away and gives back has lost the programs and the buffer: they are made again, with the clear
// colour and the viewport that the lists last set.
#include "render/draw_list_webgl.h"

#include "render/draw_list.h"

#include <GLES2/gl2.h>
#include <emscripten/html5.h>

#include <cstddef>
#include <cstdio>
#include <vector>

namespace {

// The screen space's projection, gluOrtho2D(0, 640, 0, 480), in the shaders.
constexpr const char* coloredVertexShader = R"(
attribute vec2 position;
attribute vec4 color;
varying vec4 tint;
void main() {
    tint = color;
    gl_Position = vec4(position * vec2(2.0 / 640.0, 2.0 / 480.0) - 1.0, 0.0, 1.0);
}
)";

constexpr const char* coloredFragmentShader = R"(
precision mediump float;
varying vec4 tint;
void main() {
    gl_FragColor = tint;
}
)";

constexpr const char* texturedVertexShader = R"(
attribute vec2 position;
attribute vec2 texturePosition;
varying vec2 texel;
void main() {
    texel = texturePosition;
    gl_Position = vec4(position * vec2(2.0 / 640.0, 2.0 / 480.0) - 1.0, 0.0, 1.0);
}
)";

// Medium precision may be half floats, which put a 512-texel card's coordinates a quarter of a texel out:
// high precision where the fragment shader has it. The sampler reads texture unit 0.
constexpr const char* texturedFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D image;
varying vec2 texel;
void main() {
    gl_FragColor = texture2D(image, texel);
}
)";

static_assert(screenSpaceWidth == 640.0 && screenSpaceHeight == 480.0, "the shaders' projection");

// The same in both programs, so that one set of pointers into the one buffer serves both.
enum Attribute : GLuint { positionAttribute, texturePositionAttribute, colorAttribute };

struct Vertex {
    float x, y;
    float s, t;
    float color[4];
};

// A run of vertices drawn with one call; texture 0 for coloured ones.
struct Batch {
    GLenum mode;
    GLuint texture;
    GLint first;
    GLsizei count;
};

struct Program {
    const char* vertexSource;
    const char* fragmentSource;
    GLuint vertexShader;
    GLuint fragmentShader;
    GLuint name;
    // Drawn with in an earlier playback, and so ready to be asked about its link without a wait.
    bool drawn;
    bool checked;
};

struct WebGlPlayback {
    // The buffer and the attribute pointers exist in the current context.
    bool made = false;
    // A program that WebGL refused: said once, and nothing drawn from then on.
    bool failed = false;
    Program colored{coloredVertexShader, coloredFragmentShader, 0, 0, 0, false, false};
    Program textured{texturedVertexShader, texturedFragmentShader, 0, 0, 0, false, false};
    GLuint buffer = 0;
    // As GL's current colour, it lasts from one list to the next.
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool viewportSet = false;
    GLsizei viewportWidth = 0;
    GLsizei viewportHeight = 0;
    std::vector<Vertex> vertices;
    std::vector<Batch> batches;
};

WebGlPlayback playback;

constexpr float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};

GLuint makeShader(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

void makeProgram(Program& program) {
    program.vertexShader = makeShader(GL_VERTEX_SHADER, program.vertexSource);
    program.fragmentShader = makeShader(GL_FRAGMENT_SHADER, program.fragmentSource);
    program.name = glCreateProgram();
    glAttachShader(program.name, program.vertexShader);
    glAttachShader(program.name, program.fragmentShader);
    glBindAttribLocation(program.name, positionAttribute, "position");
    glBindAttribLocation(program.name, texturePositionAttribute, "texturePosition");
    glBindAttribLocation(program.name, colorAttribute, "color");
    glLinkProgram(program.name);
    program.drawn = false;
    program.checked = false;
}

void sayShaderLog(GLuint shader) {
    char log[512] = "";
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    if (log[0] != '\0') {
        std::fprintf(stderr, "WebGL refused the game's shader: %s\n", log);
    }
}

// False, once said, when WebGL refused the program.
bool linked(Program& program) {
    if (program.checked || !program.drawn) {
        return true;
    }
    program.checked = true;
    GLint status = GL_FALSE;
    glGetProgramiv(program.name, GL_LINK_STATUS, &status);
    if (status == GL_TRUE) {
        return true;
    }
    sayShaderLog(program.vertexShader);
    sayShaderLog(program.fragmentShader);
    char log[512] = "";
    glGetProgramInfoLog(program.name, sizeof log, nullptr, log);
    std::fprintf(stderr, "WebGL refused to link the game's shaders, and the game draws nothing: %s\n", log);
    return false;
}

void makeBuffer() {
    glGenBuffers(1, &playback.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, playback.buffer);
    const GLsizei stride = sizeof(Vertex);
    glVertexAttribPointer(positionAttribute, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(texturePositionAttribute, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, s)));
    glVertexAttribPointer(colorAttribute, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    for (GLuint attribute : {positionAttribute, texturePositionAttribute, colorAttribute}) {
        glEnableVertexAttribArray(attribute);
    }
}

// True when there is a context to draw in, with the buffer made in it; false without one, or once a program
// was refused.
bool ready() {
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_get_current_context();
    if (context == 0 || emscripten_is_webgl_context_lost(context) || playback.failed) {
        return false;
    }
    if (!linked(playback.textured) || !linked(playback.colored)) {
        playback.failed = true;
        return false;
    }
    if (!playback.made) {
        // Every start draws a card first: its program's compile begins as early as it can.
        makeProgram(playback.textured);
        makeBuffer();
        const float* clear = playback.clearColor;
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
        if (playback.viewportSet) {
            glViewport(0, 0, playback.viewportWidth, playback.viewportHeight);
        }
        playback.made = true;
    }
    return true;
}

void addVertex(float x, float y, float s, float t, const float* color) {
    playback.vertices.push_back(Vertex{x, y, s, t, {color[0], color[1], color[2], color[3]}});
}

// Makes room for `count` more vertices in the run of this primitive and texture, continuing the last run
// when it is one.
void extendBatch(GLenum mode, GLuint texture, GLsizei count) {
    const GLint first = static_cast<GLint>(playback.vertices.size());
    if (!playback.batches.empty()) {
        Batch& last = playback.batches.back();
        if (last.mode == mode && last.texture == texture) {
            last.count += count;
            return;
        }
    }
    playback.batches.push_back(Batch{mode, texture, first, count});
}

void addRectangle(GLuint texture, float x0, float y0, float x1, float y1, const float* color) {
    extendBatch(GL_TRIANGLES, texture, 6);
    addVertex(x0, y0, 0.0f, 0.0f, color);
    addVertex(x1, y0, 1.0f, 0.0f, color);
    addVertex(x1, y1, 1.0f, 1.0f, color);
    addVertex(x0, y0, 0.0f, 0.0f, color);
    addVertex(x1, y1, 1.0f, 1.0f, color);
    addVertex(x0, y1, 0.0f, 1.0f, color);
}

void drawBatches() {
    if (playback.batches.empty()) {
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, playback.buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(playback.vertices.size() * sizeof(Vertex)),
                 playback.vertices.data(), GL_STREAM_DRAW);
    const Program* current = nullptr;
    for (const Batch& batch : playback.batches) {
        Program& wanted = batch.texture != 0 ? playback.textured : playback.colored;
        if (&wanted != current) {
            if (wanted.name == 0) {
                makeProgram(wanted);
            }
            glUseProgram(wanted.name);
            current = &wanted;
        }
        if (batch.texture != 0) {
            glBindTexture(GL_TEXTURE_2D, batch.texture);
        }
        glDrawArrays(batch.mode, batch.first, batch.count);
    }
    for (Program* program : {&playback.colored, &playback.textured}) {
        program->drawn = program->drawn || program->name != 0;
    }
    playback.vertices.clear();
    playback.batches.clear();
}

void setColor(float* target, const float* color) {
    for (int i = 0; i < 4; ++i) {
        target[i] = color[i];
    }
}

} // namespace

void playDrawList(const DrawList& list) {
    const bool drawing = ready();
    for (const DrawItem& item : list.items) {
        const std::int32_t* corners = item.corners;
        switch (item.kind) {
        case DrawItemKind::Smoothing:
        case DrawItemKind::ScreenProjection:
            break;
        case DrawItemKind::ClearColor:
            setColor(playback.clearColor, item.color);
            if (drawing) {
                drawBatches();
                glClearColor(item.color[0], item.color[1], item.color[2], item.color[3]);
            }
            break;
        case DrawItemKind::Clear:
            if (drawing) {
                drawBatches();
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            }
            break;
        case DrawItemKind::Viewport:
            playback.viewportSet = true;
            playback.viewportWidth = corners[2];
            playback.viewportHeight = corners[3];
            if (drawing) {
                drawBatches();
                glViewport(0, 0, corners[2], corners[3]);
            }
            break;
        case DrawItemKind::Color:
            setColor(playback.color, item.color);
            break;
        case DrawItemKind::Line:
            if (drawing) {
                extendBatch(GL_LINES, 0, 2);
                addVertex(static_cast<float>(corners[0]), static_cast<float>(corners[1]), 0.0f, 0.0f,
                          playback.color);
                addVertex(static_cast<float>(corners[2]), static_cast<float>(corners[3]), 0.0f, 0.0f,
                          playback.color);
            }
            break;
        case DrawItemKind::Quad:
            if (drawing) {
                addRectangle(0, static_cast<float>(corners[0]), static_cast<float>(corners[1]),
                             static_cast<float>(corners[2]), static_cast<float>(corners[3]), playback.color);
            }
            break;
        case DrawItemKind::TexturedQuad:
            setColor(playback.color, white);
            if (drawing) {
                addRectangle(item.texture, item.area[0], item.area[1], item.area[2], item.area[3], white);
            }
            break;
        }
    }
    if (drawing) {
        drawBatches();
    }
}

void remakePlaybackObjects() {
    playback.made = false;
    for (Program* program : {&playback.colored, &playback.textured}) {
        program->name = 0;
    }
}
