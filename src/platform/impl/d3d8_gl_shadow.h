// What the OpenGL backend last set on its context, so a draw sends only what differs. Every
// value starts unknown: the first set of each is sent. Code that changes the context behind the
// shadow (presentation, read-back, resource creation) forgets what it touched.
#pragma once

#include "platform/impl/d3d8_gl_api.h"

#include <array>
#include <cstdint>
#include <optional>

// Length of the texture and sampler shadows; texture() and sampler() index them without a check,
// so a unit must be below 8.
constexpr GLuint D3D8_GL_SHADOW_UNITS = 8;

// Each member holds the value last sent, or nullopt while unknown. A state set straight through
// g_gl leaves its shadow stale, and a later set of the value the shadow still holds would then be
// skipped.
class GlStateShadow {
public:
    // Indexes m_enabled and the name table in enable(). CAPABILITIES is the count, so a new
    // capability goes before it, with its GL name at the same place in that table.
    enum Capability { DEPTH_TEST, BLEND, CULL_FACE, STENCIL_TEST, MULTISAMPLE, SCISSOR_TEST, CAPABILITIES };

    void forget()
    {
        // Keeps the count across the reset and adds one, so a count taken before forgetting never
        // equals one taken after: 41 becomes 42.
        const std::uint64_t changes = m_changes;
        *this = GlStateShadow{};
        m_changes = changes + 1;
    }
    // After a buffer or texture is deleted: GL unbinds it wherever it was bound.
    void forget_bindings()
    {
        m_element_buffer.reset();
        // Every unit is forgotten, since the shadow does not record which unit held the deleted
        // name; samplers, program and framebuffer stay known.
        m_textures.fill(std::nullopt);
        ++m_changes;
    }
    // Counts what was sent and forgotten: an equal count means the context is as it was.
    std::uint64_t changes() const { return m_changes; }

    void enable(Capability capability, bool on)
    {
        static constexpr GLenum k_names[CAPABILITIES] = {GL_DEPTH_TEST,   GL_BLEND,       GL_CULL_FACE,
                                                         GL_STENCIL_TEST, GL_MULTISAMPLE, GL_SCISSOR_TEST};
        if (!changed(m_enabled[capability], on)) return;
        if (on)
            g_gl.glEnable(k_names[capability]);
        else
            g_gl.glDisable(k_names[capability]);
    }
    void depth_func(GLenum func)
    {
        if (changed(m_depth_func, func)) g_gl.glDepthFunc(func);
    }
    void depth_mask(bool on)
    {
        if (changed(m_depth_mask, on)) g_gl.glDepthMask(on ? GL_TRUE : GL_FALSE);
    }
    void blend(GLenum source, GLenum dest, GLenum equation)
    {
        // Function and equation are compared separately: changing only the equation sends one
        // glBlendEquation and no glBlendFunc.
        if (changed(m_blend_func, {source, dest})) g_gl.glBlendFunc(source, dest);
        if (changed(m_blend_equation, equation)) g_gl.glBlendEquation(equation);
    }
    void front_face(GLenum winding)
    {
        if (changed(m_front_face, winding)) g_gl.glFrontFace(winding);
    }
    // Bits 0-3: red, green, blue, alpha.
    void color_mask(std::uint32_t bits)
    {
        // Example: color_mask(7), that is 0b0111, sends red, green and blue true and alpha false.
        if (changed(m_color_mask, bits))
            g_gl.glColorMask(bits & 1 ? GL_TRUE : GL_FALSE, bits & 2 ? GL_TRUE : GL_FALSE,
                             bits & 4 ? GL_TRUE : GL_FALSE, bits & 8 ? GL_TRUE : GL_FALSE);
    }
    void stencil(GLenum func, GLint ref, GLuint mask, std::array<GLenum, 3> ops)
    {
        // The reference is kept as GLuint beside function and mask, so the three compare as one
        // array; a negative reference converts and still compares equal to itself.
        if (changed(m_stencil_func, {func, GLuint(ref), mask})) g_gl.glStencilFunc(func, ref, mask);
        if (changed(m_stencil_ops, ops)) g_gl.glStencilOp(ops[0], ops[1], ops[2]);
    }
    void stencil_mask(GLuint mask)
    {
        if (changed(m_stencil_mask, mask)) g_gl.glStencilMask(mask);
    }
    void polygon_mode(GLenum mode)
    {
        if (changed(m_polygon_mode, mode)) g_gl.glPolygonMode(GL_FRONT_AND_BACK, mode);
    }
    void viewport(GLint x, GLint y, GLsizei width, GLsizei height)
    {
        if (changed(m_viewport, {x, y, width, height})) g_gl.glViewport(x, y, width, height);
    }
    void depth_range(float near_z, float far_z)
    {
        if (changed(m_depth_range, {near_z, far_z})) g_gl.glDepthRange(near_z, far_z);
    }
    void draw_framebuffer(GLuint framebuffer)
    {
        if (changed(m_draw_framebuffer, framebuffer))
            g_gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    }
    void program(GLuint program)
    {
        if (changed(m_program, program)) g_gl.glUseProgram(program);
    }
    void element_buffer(GLuint buffer)
    {
        if (changed(m_element_buffer, buffer)) g_gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    }
    void texture(GLuint unit, GLuint name)
    {
        // The unit becomes active only when its binding differs, and it stays active afterwards;
        // work_texture binds on that unit next.
        if (!changed(m_textures[unit], name)) return;
        active_unit(unit);
        g_gl.glBindTexture(GL_TEXTURE_2D, name);
    }
    // Binds a texture on whichever unit is active, to create or fill it.
    void work_texture(GLuint name) { texture(m_active_unit.value_or(0), name); }
    void sampler(GLuint unit, GLuint sampler)
    {
        // glBindSampler takes the unit itself, so the active unit is left as it is.
        if (changed(m_samplers[unit], sampler)) g_gl.glBindSampler(unit, sampler);
    }
    // The vertex attributes enabled, bit n for location n: only the differences are sent.
    void enabled_attributes(std::uint32_t mask)
    {
        // When unknown, the previous mask is taken as the complement of this one in the low 16
        // bits, so every location is sent once. Example: mask 0b101 gives was 0xFFFA and a
        // difference of 0xFFFF, so locations 0 and 2 are enabled and the 14 others disabled.
        const std::uint32_t was = m_attributes.value_or(~mask & 0xFFFF);
        // Counts one change for the whole mask, however many locations differ.
        if (was != mask) ++m_changes;
        // Only locations 0 to 15 are sent; higher bits of a mask reach no call.
        for (GLuint location = 0; location < 16; ++location) {
            const std::uint32_t bit = 1u << location;
            if ((was ^ mask) & bit) {
                if (mask & bit)
                    g_gl.glEnableVertexAttribArray(location);
                else
                    g_gl.glDisableVertexAttribArray(location);
            }
        }
        m_attributes = mask;
    }

private:
    template <class T> bool changed(std::optional<T>& shadow, const T& value)
    {
        // nullopt never equals a value, so the first set of each state is always sent.
        if (shadow == value) return false;
        shadow = value;
        ++m_changes;
        return true;
    }
    void active_unit(GLuint unit)
    {
        if (changed(m_active_unit, unit)) g_gl.glActiveTexture(GL_TEXTURE0 + unit);
    }

    std::array<std::optional<bool>, CAPABILITIES> m_enabled{};
    std::optional<GLenum> m_depth_func, m_blend_equation, m_front_face, m_polygon_mode;
    std::optional<bool> m_depth_mask;
    std::optional<std::array<GLenum, 2>> m_blend_func;
    std::optional<std::uint32_t> m_color_mask;
    std::optional<std::array<GLuint, 3>> m_stencil_func;
    std::optional<std::array<GLenum, 3>> m_stencil_ops;
    std::optional<GLuint> m_stencil_mask;
    std::optional<std::array<GLint, 4>> m_viewport;
    std::optional<std::array<float, 2>> m_depth_range;
    std::optional<GLuint> m_draw_framebuffer, m_program, m_element_buffer, m_active_unit;
    std::array<std::optional<GLuint>, D3D8_GL_SHADOW_UNITS> m_textures{}, m_samplers{};
    std::optional<std::uint32_t> m_attributes;
    // Not reset by forget, so the count only grows.
    std::uint64_t m_changes = 0;
};
