// A picture with a depth per pixel, drawn straight to WebGL (see depth_picture.h).
#include "platform/web/depth_picture.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>

namespace player {

namespace {

// The quad, its program and its texture, kept on the context (made at the first picture).
// Before drawing, the emulation's last shader lets go of what it set up (as it does itself when
// it changes shaders), so that its next draw sets everything up again; what the emulation keeps
// bound (texture unit, texture, array buffer, alignment) is put back afterwards.
// clang-format off
EM_JS(int, depthPictureDraw, (int x, int y, int width, int height, int vx, int vy, int vw, int vh,
                              const void* pixels), {
    var gl = GLctx;
    if (!gl) return 0;
    var own = gl.playerDepthPicture;
    if (own === undefined) {
        // Null marks a context where the program cannot be made. Every return of 0 below leaves it
        // null, so each later call returns 0 at once instead of trying again.
        own = gl.playerDepthPicture = null;
        // Writing a depth from a fragment needs EXT_frag_depth. Holding the 24-bit depth exactly
        // needs a high float with at least 23 bits of precision.
        if (!gl.getExtension('EXT_frag_depth')) return 0;
        var high = gl.getShaderPrecisionFormat(gl.FRAGMENT_SHADER, gl.HIGH_FLOAT);
        if (!high || high.precision < 23) return 0;
        var compile = function(type, source) {
            var shader = gl.createShader(type);
            gl.shaderSource(shader, source);
            gl.compileShader(shader);
            return gl.getShaderParameter(shader, gl.COMPILE_STATUS) ? shader : null;
        };
        // Each corner carries its clip position in xy and its texture coordinate in zw, so one
        // four-float attribute feeds both.
        var vertex = compile(gl.VERTEX_SHADER,
            'attribute vec4 a_corner; varying vec2 v_at;' +
            'void main() { gl_Position = vec4(a_corner.xy, 0.0, 1.0); v_at = a_corner.zw; }');
        // Green, blue and alpha rebuild the depth, with green most significant. Bytes 0x12, 0x34,
        // 0x56 give 0x123456 = 1193046, written as 1193046 / 16777215. The all-ones depth of an
        // empty pixel is discarded, and red becomes the grey.
        var fragment = compile(gl.FRAGMENT_SHADER,
            '#extension GL_EXT_frag_depth : enable\n' +
            'precision highp float; uniform sampler2D u_picture; varying vec2 v_at;' +
            'void main() {' +
            '  vec4 texel = texture2D(u_picture, v_at);' +
            '  vec3 bytes = floor(texel.gba * 255.0 + 0.5);' +
            '  float depth = bytes.x * 65536.0 + bytes.y * 256.0 + bytes.z;' +
            '  if (depth >= 16777215.0) discard;' +
            '  gl_FragColor = vec4(texel.rrr, 1.0);' +
            '  gl_FragDepthEXT = depth / 16777215.0;' +
            '}');
        if (!vertex || !fragment) return 0;
        var program = gl.createProgram();
        gl.attachShader(program, vertex);
        gl.attachShader(program, fragment);
        // Binding a_corner to location 0 before linking lets the draw use attribute 0 without
        // looking it up.
        gl.bindAttribLocation(program, 0, 'a_corner');
        gl.linkProgram(program);
        if (!gl.getProgramParameter(program, gl.LINK_STATUS)) return 0;
        own = gl.playerDepthPicture = {
            program: program, sampler: gl.getUniformLocation(program, 'u_picture'),
            buffer: gl.createBuffer(), texture: gl.createTexture(), width: 0, height: 0
        };
    }
    if (own === null) return 0;

    if (GLImmediate.lastRenderer) GLImmediate.lastRenderer.cleanup();
    var unit = gl.getParameter(gl.ACTIVE_TEXTURE);
    gl.activeTexture(gl.TEXTURE0);
    var texture = gl.getParameter(gl.TEXTURE_BINDING_2D);
    var arrayBuffer = gl.getParameter(gl.ARRAY_BUFFER_BINDING);
    var alignment = gl.getParameter(gl.UNPACK_ALIGNMENT);
    gl.bindTexture(gl.TEXTURE_2D, own.texture);
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 4);
    var bytes = HEAPU8.subarray(pixels, pixels + width * height * 4);
    if (own.width == width && own.height == height) {
        // The size is the one the texture already holds, so only its contents are replaced.
        gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, bytes);
    } else {
        // A new size makes new storage. Nearest filtering with edge clamping hands each fragment
        // one texel's bytes unmixed, because a blend of two depths' bytes would be some other
        // number.
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE, bytes);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
        own.width = width;
        own.height = height;
    }
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, alignment);

    // The picture's edges in normalised device coordinates, each pixel's centre on its texel's.
    var left = (x - vx) / vw * 2 - 1, right = (x + width - vx) / vw * 2 - 1;
    var bottom = (y - vy) / vh * 2 - 1, top = (y + height - vy) / vh * 2 - 1;
    gl.bindBuffer(gl.ARRAY_BUFFER, own.buffer);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([
        left, bottom, 0, 0, right, bottom, 1, 0, right, top, 1, 1,
        left, bottom, 0, 0, right, top, 1, 1, left, top, 0, 1]), gl.STREAM_DRAW);
    gl.useProgram(own.program);
    gl.uniform1i(own.sampler, 0);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 4, gl.FLOAT, false, 0, 0);
    var culling = gl.isEnabled(gl.CULL_FACE);
    if (culling) gl.disable(gl.CULL_FACE);
    gl.drawArrays(gl.TRIANGLES, 0, 6);
    if (culling) gl.enable(gl.CULL_FACE);
    gl.disableVertexAttribArray(0);
    gl.useProgram(null);
    gl.bindBuffer(gl.ARRAY_BUFFER, arrayBuffer);
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.activeTexture(unit);
    return 1;
});
// clang-format on

}  // namespace

// Every pixel starts empty, so only the pixels set afterwards draw. w and h are expected to be
// non-negative.
void DepthPicture::reset(int left, int bottom, int w, int h) {
    x = left;
    y = bottom;
    width = w;
    height = h;
    pixels.assign(size_t(w) * size_t(h), kDepthPictureEmpty);
}

// The depth is clamped to [0, 1] and rounded to 24 bits. For example, 0.5 gives lround(8388607.5)
// = 8388608 = 0x800000, stored as grey, then 0x80, 0x00, 0x00. A depth of 1 gives 0xFFFFFF, the
// same bytes as an empty pixel, so it draws nothing. windowX must lie in [x, x + width) and
// windowY in [y, y + height).
void DepthPicture::set(int windowX, int windowY, uint8_t grey, float depth) {
    constexpr float kDepthSteps = 16777215.0f;  // 2^24 - 1
    const auto d = static_cast<uint32_t>(std::lround(std::clamp(depth, 0.0f, 1.0f) * kDepthSteps));
    pixels[size_t(windowY - y) * size_t(width) + size_t(windowX - x)] =
        uint32_t(grey) | ((d >> 16) & 0xFFu) << 8 | ((d >> 8) & 0xFFu) << 16 | (d & 0xFFu) << 24;
}

// An empty picture or viewport returns false before reaching JavaScript. The pixels go over as an
// address in the heap, which the script reads through HEAPU8.
bool drawDepthPicture(const DepthPicture& picture, int vx, int vy, int vw, int vh) {
    if (picture.width <= 0 || picture.height <= 0 || vw <= 0 || vh <= 0) return false;
    return depthPictureDraw(picture.x, picture.y, picture.width, picture.height, vx, vy, vw, vh,
                            picture.pixels.data()) != 0;
}

}  // namespace player
