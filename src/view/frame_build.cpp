#include "view/frame_build.h"

#include <cstdio>
#include <cstring>

#include "platform/dpi.h"
#include "platform/palette.h"
#include "view/device_text.h"
#include "view/layout.h"
#include "view/measure_view.h"

namespace {

// At 96 DPI: how far the splash's title rectangle reaches above the client area (and the
// notice's above its middle), and the selection prompt's margins and its bottom.
constexpr int splash_overhang = 10;
constexpr int prompt_margin = 10;
constexpr int prompt_bottom = 60;

const char splash_title[] = "QZ Vantorel";
// A controller plugged in later takes over without a restart.
const char splash_notice[] = "No controller found - connect one";

COLORREF tile_color(const view_model& model, int index) {
    // An active input shows red even while it is the selection's source or target.
    if (model.inputs[index].state != 0) {
        return palette::active_tile;
    }
    if (model.mapping->selecting) {
        if (index == model.mapping->selected_source) {
            return palette::source_tile;
        }
        if (index == model.mapping->selected_target) {
            return palette::target_tile;
        }
    }
    return palette::idle_tile;
}

// A row's label is at most 31 characters; reading through a copy keeps a row that lost its
// terminator from running into the next field.
void copy_name(char (&out)[input_name_size], const input_entry& row) {
    // Every frame copies every label: a plain copy, not a formatted one.
    size_t length = 0;
    while (length < input_name_size - 1 && row.name[length] != '\0') ++length;
    std::memcpy(out, row.name, length);
    out[length] = '\0';
}

// A row's label in a prompt, with the name printed on the pad where its row in the database
// gives one: "BTN2 (Cross)".
void prompt_name(const view_model& model, int index, char (&out)[input_name_size + pad_long_name_size + 3]) {
    char label[input_name_size];
    copy_name(label, model.inputs[index]);
    const bool printed =
        model.pad != nullptr && model.pad->kind == pad_layout_kind::row && pad_long_name(*model.pad, index)[0] != '\0';
    if (printed) {
        std::snprintf(out, sizeof(out), "%s (%s)", label, pad_long_name(*model.pad, index));
    } else {
        std::snprintf(out, sizeof(out), "%s", label);
    }
}

void put_splash(const view_model& model, display_list* frame) {
    // A font that could not be made leaves the one selected before it in use.
    HFONT title = model.splash_title_font != nullptr ? model.splash_title_font : model.font;
    HFONT notice = model.splash_notice_font != nullptr ? model.splash_notice_font : title;
    const UINT centred = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
    const int overhang = scale_to_dpi(splash_overhang, model.layout.dpi);
    const LONG width = model.area.right;
    const LONG height = model.area.bottom;
    put_text(frame, slot_splash_title, RECT{0, -overhang, width, height / 2}, splash_title, centred, palette::black,
             title);
    put_text(frame, slot_splash_notice, RECT{0, height / 2 - overhang, width, height}, splash_notice, centred,
             palette::black, notice);
}

}  // namespace

void build_frame(const view_model& model, display_list* frame) {
    clear_display_list(frame);
    if (model.rows > 0) {
        for (int i = 0; i < model.rows; ++i) {
            put_input_tile(model, frame, i);
        }
        put_actuation_panel(model, frame);
        put_device_info(model, frame);
        put_rate_line(model, frame);
        // The rows' characters, a second line past the first line's width.
        char states[max_inputs + 2];
        const int rows = model.rows < max_inputs ? model.rows : max_inputs;
        const int first = rows > state_text_line_chars ? state_text_line_chars : rows;
        int at = 0;
        for (int i = 0; i < first && model.input_state_text[i] != '\0'; ++i) states[at++] = model.input_state_text[i];
        if (rows > state_text_line_chars) {
            states[at++] = '\n';
            for (int i = first; i < rows && model.input_state_text[i] != '\0'; ++i) {
                states[at++] = model.input_state_text[i];
            }
        }
        states[at] = '\0';
        put_text(frame, slot_state_text, model.layout.state_text, states, 0, palette::black, model.font);
    } else {
        put_splash(model, frame);
    }
    if (model.mapping_window_shown) {
        put_selection_overlay(model, frame);
    }
}

void put_input_tile(const view_model& model, display_list* frame, int index) {
    if (index < 0 || index >= model.rows) {
        return;
    }
    const RECT tile = layout_tile_rect(model.layout, index);
    put_fill(frame, tile_slot(index), tile, tile_color(model, index), true);
    char name[input_name_size];
    copy_name(name, model.inputs[index]);
    HFONT font = model.label_font != nullptr ? model.label_font : model.font;
    // One step smaller where the name does not fit; a name that still does not fit keeps its
    // beginning and ends in an ellipsis rather than losing both of its ends.
    put_fitted_text(frame, label_slot(index), layout_label_rect(model.layout, index), name,
                    DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS, palette::black, font,
                    model.small_label_font, nullptr);
    put_tile_value(model, frame, index, tile, font);
    put_printed_name(model, frame, index, tile);
}

void put_device_info(const view_model& model, display_list* frame) {
    // Names and paths are shown as they are: an "&" is a character here, never a mnemonic.
    // DrawText puts an ellipsis only on a text's last line, so each line is a text of its own
    // and ends in an ellipsis inside the rectangle when it is too long.
    constexpr UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
    char line[1024];
    format_device_name_line(model, line, sizeof(line));
    put_text(frame, slot_device_text, model.layout.device_text, line, format, palette::black, model.font);
    format_device_counts_line(model, line, sizeof(line));
    put_text(frame, slot_device_counts, model.layout.device_counts, line, format, palette::black, model.font);
}

void put_selection_overlay(const view_model& model, display_list* frame) {
    const mapping_state& mapping = *model.mapping;
    if (!mapping.selecting || !model.overlay_known) {
        return;
    }
    // The panel stands at the view's top-left corner whatever the window's own position, at
    // the top of what the window shows, however far the view is scrolled.
    const LONG width = model.overlay_width;
    const LONG height = model.overlay_height;
    const int top = model.scroll_y > 0 ? model.scroll_y : 0;
    put_fill(frame, slot_overlay_panel, RECT{0, top, width, top + height}, palette::background, false);

    const int source = mapping.selected_source;
    if (source < 0 || source >= model.rows) {
        return;
    }
    char source_name[input_name_size + pad_long_name_size + 3];
    prompt_name(model, source, source_name);
    char prompt[192];
    const int target = mapping.selected_target;
    if (target >= 0 && target < model.rows) {
        char target_name[input_name_size + pad_long_name_size + 3];
        prompt_name(model, target, target_name);
        std::snprintf(prompt, sizeof(prompt), "Mapping: %s -> %s", source_name, target_name);
    } else if (mapping.pending_operation == mapping_type::duplicate) {
        std::snprintf(prompt, sizeof(prompt), "Source: %s\nSelect target to duplicate to", source_name);
    } else {
        std::snprintf(prompt, sizeof(prompt), "Source: %s\nSelect target to swap with", source_name);
    }
    const UINT dpi = model.layout.dpi;
    const int margin = scale_to_dpi(prompt_margin, dpi);
    put_text(frame, slot_overlay_prompt,
             RECT{margin, top + margin, width - margin, top + scale_to_dpi(prompt_bottom, dpi)}, prompt,
             DT_CENTER | DT_VCENTER, palette::black, model.font);
}
