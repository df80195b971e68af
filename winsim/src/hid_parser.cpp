// winsim's HID report-descriptor parser (HID 1.11, section 6.2.2), producing one preparsed block
// per top-level collection with the capabilities Windows' HID parsing library would list.
#include "hid_parser.h"

#include <algorithm>
#include <cstring>

namespace winsim::hid {
namespace {

// Bounds that keep a hostile descriptor from costing unbounded memory. The widths come from
// HIDP_CAPS and the capability structures: report lengths, counts and report counts are USHORTs.
constexpr uint64_t max_report_bytes = 0xFFFF;  // ID byte included
constexpr size_t max_caps_per_type = 0xFFFF;
constexpr size_t max_caps_in_all = 0x3FFFF;  // across collections: about 20 MB of records at most
constexpr size_t max_local_usages = 0xFFFF;
constexpr size_t max_link_nodes = 0xFFFF;
constexpr size_t max_push_depth = 64;
constexpr size_t max_top_collections = 255;
constexpr uint32_t max_report_size = 0xFFFF;
constexpr uint32_t max_report_count = 0xFFFF;

// Item tags (the prefix byte with its size bits cleared).
enum : uint8_t {
    main_input = 0x80,
    main_output = 0x90,
    main_collection = 0xA0,
    main_feature = 0xB0,
    main_end_collection = 0xC0,

    global_usage_page = 0x04,
    global_logical_min = 0x14,
    global_logical_max = 0x24,
    global_physical_min = 0x34,
    global_physical_max = 0x44,
    global_unit_exponent = 0x54,
    global_unit = 0x64,
    global_report_size = 0x74,
    global_report_id = 0x84,
    global_report_count = 0x94,
    global_push = 0xA4,
    global_pop = 0xB4,

    local_usage = 0x08,
    local_usage_min = 0x18,
    local_usage_max = 0x28,
    local_designator_index = 0x38,
    local_designator_min = 0x48,
    local_designator_max = 0x58,
    local_string_index = 0x78,
    local_string_min = 0x88,
    local_string_max = 0x98,
    local_delimiter = 0xA8,
};

constexpr uint8_t long_item_prefix = 0xFE;

int32_t sign_extend(uint32_t raw, size_t size) {
    switch (size) {
        case 1: return static_cast<int8_t>(raw & 0xFF);
        case 2: return static_cast<int16_t>(raw & 0xFFFF);
        case 4: return static_cast<int32_t>(raw);
        default: return 0;
    }
}

// HID 1.11 6.2.2.7: both ends are signed numbers of their item's size, and Windows reads them
// so: "Logical Maximum (255)" written in one byte (25 FF) is -1, and 26 FF FF is -1 as well.
// Descriptors that mean 255 write 26 FF 00; the reader of the capability sorts out the rest.
struct signed_pair {
    uint32_t min_raw = 0;
    size_t min_size = 0;
    uint32_t max_raw = 0;
    size_t max_size = 0;

    int32_t min() const { return sign_extend(min_raw, min_size); }
    int32_t max() const { return sign_extend(max_raw, max_size); }
};

struct global_state {
    uint16_t usage_page = 0;
    signed_pair logical;
    signed_pair physical;
    uint32_t unit_exponent = 0;
    uint32_t unit = 0;
    uint32_t report_size = 0;
    uint32_t report_count = 0;
    uint32_t report_id = 0;
};

struct usage_entry {
    uint16_t page;
    uint16_t min;
    uint16_t max;
    bool range;
    bool explicit_page;  // a 4-byte usage names its own page
};

struct local_state {
    std::vector<usage_entry> usages;
    bool have_min = false;
    bool have_max = false;
    uint32_t pending_min = 0;
    size_t pending_min_size = 0;
    uint16_t pending_min_page = 0;
    uint32_t pending_max = 0;
    size_t pending_max_size = 0;
    bool in_delimiter = false;
    bool delimiter_taken = false;  // only the first usage of an aliased set is kept
    uint16_t string_min = 0, string_max = 0;
    bool string_range = false;
    uint16_t designator_min = 0, designator_max = 0;
    bool designator_range = false;
};

struct link_node {
    uint16_t usage_page;
    uint16_t usage;
};

struct report_bits {
    uint8_t type;
    uint8_t id;
    uint64_t bits;
};

struct collection_build {
    uint16_t usage_page = 0;
    uint16_t usage = 0;
    std::vector<link_node> nodes;  // node 0 is the top-level collection itself
    std::vector<cap_record> caps[3];
    std::vector<report_bits> reports;
    std::vector<UCHAR> input_ids;
    uint32_t data_indices[3] = {0, 0, 0};
};

class parser {
public:
    parser(const unsigned char* desc, size_t len) : desc_(desc), len_(len) {}

    std::vector<top_collection> run();

private:
    void item(uint8_t tag, uint32_t data, size_t size);
    void global_item(uint8_t tag, uint32_t data, size_t size);
    void local_item(uint8_t tag, uint32_t data, size_t size);
    void main_item(uint8_t tag, uint32_t data);
    void data_item(HIDP_REPORT_TYPE type, uint32_t data);
    void open_collection();
    void add_usage(const usage_entry& entry);
    void settle_usage_pages();
    uint64_t* bits_slot(collection_build& tlc, uint8_t type, uint8_t id);

    const unsigned char* desc_;
    size_t len_;
    bool bad_ = false;
    global_state global_;
    std::vector<global_state> pushed_;
    local_state local_;
    std::vector<collection_build> tlcs_;
    std::vector<uint16_t> open_;  // link node indices of the open collections of the current tlc
    bool numbered_ = false;       // some data item sits in a report with an ID
    bool unnumbered_ = false;     // some data item sits in a report without one
    size_t caps_in_all_ = 0;
};

void parser::add_usage(const usage_entry& entry) {
    if (local_.in_delimiter) {
        if (local_.delimiter_taken) return;
        local_.delimiter_taken = true;
    }
    if (local_.usages.size() >= max_local_usages) {
        bad_ = true;
        return;
    }
    local_.usages.push_back(entry);
}

// Usages shorter than four bytes take the Usage Page in force where they are declared, except
// that a Usage Page declared after them and before the main item still applies (the "last
// declared Usage Page" of HID 1.11 6.2.2.8): walk back over the usages that page would cover.
void parser::settle_usage_pages() {
    for (size_t i = local_.usages.size(); i-- > 0;) {
        usage_entry& u = local_.usages[i];
        if (u.explicit_page) continue;
        if (u.page == global_.usage_page) break;
        u.page = global_.usage_page;
    }
}

void parser::global_item(uint8_t tag, uint32_t data, size_t size) {
    switch (tag) {
        case global_usage_page: global_.usage_page = static_cast<uint16_t>(data & 0xFFFF); break;
        case global_logical_min:
            global_.logical.min_raw = data;
            global_.logical.min_size = size;
            break;
        case global_logical_max:
            global_.logical.max_raw = data;
            global_.logical.max_size = size;
            break;
        case global_physical_min:
            global_.physical.min_raw = data;
            global_.physical.min_size = size;
            break;
        case global_physical_max:
            global_.physical.max_raw = data;
            global_.physical.max_size = size;
            break;
        case global_unit_exponent: global_.unit_exponent = data; break;
        case global_unit: global_.unit = data; break;
        case global_report_size: global_.report_size = data; break;
        case global_report_count: global_.report_count = data; break;
        case global_report_id:
            // ID 0 is reserved for "no report IDs" and IDs are one byte on the wire.
            if (data == 0 || data > 0xFF) bad_ = true;
            global_.report_id = data;
            break;
        case global_push:
            if (pushed_.size() >= max_push_depth) {
                bad_ = true;
                break;
            }
            pushed_.push_back(global_);
            break;
        case global_pop:
            if (pushed_.empty()) {
                bad_ = true;
                break;
            }
            global_ = pushed_.back();
            pushed_.pop_back();
            break;
        default: break;  // reserved global tags carry nothing we use
    }
}

void parser::local_item(uint8_t tag, uint32_t data, size_t size) {
    const bool extended = size == 4;
    const uint16_t page = extended ? static_cast<uint16_t>(data >> 16) : global_.usage_page;
    const uint16_t id = static_cast<uint16_t>(data & 0xFFFF);
    switch (tag) {
        case local_usage: add_usage({page, id, id, false, extended}); break;
        case local_usage_min:
            local_.have_min = true;
            local_.pending_min = data;
            local_.pending_min_size = size;
            local_.pending_min_page = page;
            break;
        case local_usage_max:
            local_.have_max = true;
            local_.pending_max = data;
            local_.pending_max_size = size;
            break;
        case local_string_index: local_.string_min = local_.string_max = id; break;
        case local_string_min:
            local_.string_min = id;
            local_.string_range = true;
            break;
        case local_string_max:
            local_.string_max = id;
            local_.string_range = true;
            break;
        case local_designator_index: local_.designator_min = local_.designator_max = id; break;
        case local_designator_min:
            local_.designator_min = id;
            local_.designator_range = true;
            break;
        case local_designator_max:
            local_.designator_max = id;
            local_.designator_range = true;
            break;
        case local_delimiter:
            // 1 opens a set of aliases, 0 closes it; an unbalanced one is tolerated.
            local_.in_delimiter = data == 1;
            local_.delimiter_taken = false;
            break;
        default: break;
    }
    // A range is complete once both ends are known, whichever came first.
    if ((tag == local_usage_min || tag == local_usage_max) && local_.have_min && local_.have_max) {
        const uint16_t lo = static_cast<uint16_t>(local_.pending_min & 0xFFFF);
        const uint16_t hi = static_cast<uint16_t>(local_.pending_max & 0xFFFF);
        local_.have_min = local_.have_max = false;
        if (lo <= hi) {
            const bool explicit_page = local_.pending_min_size == 4 || local_.pending_max_size == 4;
            uint16_t range_page = local_.pending_min_page;
            if (local_.pending_min_size != 4 && local_.pending_max_size == 4) {
                range_page = static_cast<uint16_t>(local_.pending_max >> 16);
            }
            add_usage({range_page, lo, hi, true, explicit_page});
        }
    }
}

uint64_t* parser::bits_slot(collection_build& tlc, uint8_t type, uint8_t id) {
    for (report_bits& r : tlc.reports) {
        if (r.type == type && r.id == id) return &r.bits;
    }
    tlc.reports.push_back({type, id, 0});
    return &tlc.reports.back().bits;
}

void parser::open_collection() {
    settle_usage_pages();
    link_node node{global_.usage_page, 0};
    if (!local_.usages.empty()) node = {local_.usages.front().page, local_.usages.front().min};
    if (open_.empty()) {
        if (tlcs_.size() >= max_top_collections) {
            bad_ = true;
            return;
        }
        tlcs_.emplace_back();
        tlcs_.back().usage_page = node.usage_page;
        tlcs_.back().usage = node.usage;
    }
    collection_build& tlc = tlcs_.back();
    if (tlc.nodes.size() >= max_link_nodes) {
        bad_ = true;
        return;
    }
    open_.push_back(static_cast<uint16_t>(tlc.nodes.size()));
    tlc.nodes.push_back(node);
}

void parser::data_item(HIDP_REPORT_TYPE type, uint32_t data) {
    if (open_.empty()) {
        bad_ = true;  // a field that belongs to no top-level collection
        return;
    }
    collection_build& tlc = tlcs_.back();
    const uint8_t t = static_cast<uint8_t>(type);
    const uint64_t size = global_.report_size;
    const uint64_t count = global_.report_count;
    const uint64_t bits = size * count;  // both are at most 32 bits wide, so no overflow
    if (bits == 0) return;               // Report Size 0 or Report Count 0: nothing on the wire
    if (size > max_report_size || count > max_report_count) {
        bad_ = true;
        return;
    }
    const uint8_t id = static_cast<uint8_t>(global_.report_id);
    (id == 0 ? unnumbered_ : numbered_) = true;

    uint64_t* slot = bits_slot(tlc, t, id);
    const uint64_t position = *slot;
    *slot += bits;
    if ((*slot + 7) / 8 + 1 > max_report_bytes) {
        bad_ = true;
        return;
    }
    if (type == HidP_Input && std::find(tlc.input_ids.begin(), tlc.input_ids.end(), id) == tlc.input_ids.end()) {
        tlc.input_ids.push_back(id);
    }
    if (data & 0x01) return;  // Constant: padding, no capability

    settle_usage_pages();
    std::vector<usage_entry> usages = local_.usages;
    if (usages.empty()) usages.push_back({global_.usage_page, 0, 0, false, false});

    const bool is_array = (data & 0x02) == 0;
    cap_record base{};
    base.report_type = t;
    base.report_id = id;
    base.is_button = (is_array || size == 1) ? 1 : 0;
    base.is_array = is_array ? 1 : 0;
    base.has_null = (data & 0x40) ? 1 : 0;
    base.is_absolute = (data & 0x04) ? 0 : 1;
    base.is_string_range = local_.string_range ? 1 : 0;
    base.is_designator_range = local_.designator_range ? 1 : 0;
    base.string_min = local_.string_min;
    base.string_max = local_.string_max;
    base.designator_min = local_.designator_min;
    base.designator_max = local_.designator_max;
    base.link_collection = open_.back();
    base.link_usage_page = tlc.nodes[open_.back()].usage_page;
    base.link_usage = tlc.nodes[open_.back()].usage;
    base.bit_field = static_cast<uint16_t>(data & 0xFFFF);
    base.bit_size = static_cast<uint16_t>(size);
    base.logical_min = global_.logical.min();
    base.logical_max = global_.logical.max();
    base.physical_min = global_.physical.min();
    base.physical_max = global_.physical.max();
    base.units = global_.unit;
    base.units_exp = global_.unit_exponent;

    std::vector<cap_record> made;
    if (is_array) {
        // Every part of the usage list describes the same fields: a field's value picks a usage.
        uint32_t index = 0;
        for (const usage_entry& u : usages) {
            if (index > 0xFFFF) break;
            cap_record r = base;
            r.usage_page = u.page;
            r.usage_min = u.min;
            r.usage_max = u.max;
            r.is_range = u.range ? 1 : 0;
            r.report_count = static_cast<uint16_t>(count);
            r.array_index = static_cast<uint16_t>(index);
            r.bit_offset = static_cast<uint32_t>(8 + position);
            index += static_cast<uint32_t>(u.max - u.min) + 1;
            made.push_back(r);
        }
    } else {
        // Variable fields take the usages in order; when the list runs out, the last usage
        // covers the remaining fields (HID 1.11 6.2.2.8), so a short list still maps them all.
        uint64_t field = 0;
        for (size_t k = 0; k < usages.size() && field < count; ++k) {
            const usage_entry& u = usages[k];
            const uint64_t span = static_cast<uint64_t>(u.max - u.min) + 1;
            uint64_t taken = std::min(span, count - field);
            if (k + 1 == usages.size()) taken = count - field;
            cap_record r = base;
            r.usage_page = u.page;
            r.usage_min = u.min;
            r.usage_max = u.range ? static_cast<uint16_t>(std::min<uint64_t>(u.max, u.min + taken - 1)) : u.min;
            r.is_range = u.range ? 1 : 0;
            r.report_count = static_cast<uint16_t>(taken);
            r.bit_offset = static_cast<uint32_t>(8 + position + field * size);
            field += taken;
            made.push_back(r);
        }
    }

    for (cap_record& r : made) {
        const uint32_t first = tlc.data_indices[t];
        const uint32_t last = first + (r.usage_max - r.usage_min);
        r.data_index_min = static_cast<uint16_t>(std::min<uint32_t>(first, 0xFFFF));
        r.data_index_max = static_cast<uint16_t>(std::min<uint32_t>(last, 0xFFFF));
        tlc.data_indices[t] = last + 1;
    }
    // Windows lists the capabilities of one main item last usage first (an Xbox pad's
    // "Usage (X), Usage (Y)" shows up as Y, then X); main items keep descriptor order.
    std::reverse(made.begin(), made.end());
    caps_in_all_ += made.size();
    if (tlc.caps[t].size() + made.size() > max_caps_per_type || caps_in_all_ > max_caps_in_all) {
        bad_ = true;
        return;
    }
    tlc.caps[t].insert(tlc.caps[t].end(), made.begin(), made.end());
}

void parser::main_item(uint8_t tag, uint32_t data) {
    switch (tag) {
        case main_input: data_item(HidP_Input, data); break;
        case main_output: data_item(HidP_Output, data); break;
        case main_feature: data_item(HidP_Feature, data); break;
        case main_collection: open_collection(); break;
        case main_end_collection:
            if (open_.empty()) {
                bad_ = true;
                break;
            }
            open_.pop_back();
            break;
        default: break;  // a reserved main tag (some pads end with a stray 00): ignored
    }
    local_ = local_state{};
}

void parser::item(uint8_t tag, uint32_t data, size_t size) {
    switch (tag & 0x0C) {
        case 0x00: main_item(tag, data); break;
        case 0x04: global_item(tag, data, size); break;
        case 0x08: local_item(tag, data, size); break;
        default: break;  // item type 3 is reserved
    }
}

std::vector<unsigned char> make_block(const HIDP_CAPS& caps, const std::vector<cap_record>& records,
                                      bool usable) {
    block_header header{};
    std::memcpy(header.magic, block_magic, sizeof(block_magic));
    header.usable = usable ? 1 : 0;
    header.caps = caps;
    header.cap_count = static_cast<uint32_t>(records.size());
    const size_t total = sizeof(block_header) + records.size() * sizeof(cap_record);
    header.total_size = static_cast<uint32_t>(total);
    std::vector<unsigned char> block(total);
    std::memcpy(block.data(), &header, sizeof(header));
    if (!records.empty()) {
        std::memcpy(block.data() + sizeof(header), records.data(), records.size() * sizeof(cap_record));
    }
    return block;
}

USHORT report_byte_length(const collection_build& tlc, uint8_t type) {
    uint64_t longest = 0;
    bool any = false;
    for (const report_bits& r : tlc.reports) {
        if (r.type != type) continue;
        any = true;
        longest = std::max(longest, (r.bits + 7) / 8 + 1);
    }
    return any ? static_cast<USHORT>(longest) : 0;
}

top_collection finish(const collection_build& tlc) {
    HIDP_CAPS caps{};
    caps.Usage = tlc.usage;
    caps.UsagePage = tlc.usage_page;
    caps.InputReportByteLength = report_byte_length(tlc, HidP_Input);
    caps.OutputReportByteLength = report_byte_length(tlc, HidP_Output);
    caps.FeatureReportByteLength = report_byte_length(tlc, HidP_Feature);
    caps.NumberLinkCollectionNodes = static_cast<USHORT>(tlc.nodes.size());
    USHORT counts[3][2] = {};  // [type][is_button]
    for (int t = 0; t < 3; ++t) {
        for (const cap_record& r : tlc.caps[t]) ++counts[t][r.is_button];
    }
    auto indices = [&](int t) { return static_cast<USHORT>(std::min<uint32_t>(tlc.data_indices[t], 0xFFFF)); };
    caps.NumberInputButtonCaps = counts[HidP_Input][1];
    caps.NumberInputValueCaps = counts[HidP_Input][0];
    caps.NumberInputDataIndices = indices(HidP_Input);
    caps.NumberOutputButtonCaps = counts[HidP_Output][1];
    caps.NumberOutputValueCaps = counts[HidP_Output][0];
    caps.NumberOutputDataIndices = indices(HidP_Output);
    caps.NumberFeatureButtonCaps = counts[HidP_Feature][1];
    caps.NumberFeatureValueCaps = counts[HidP_Feature][0];
    caps.NumberFeatureDataIndices = indices(HidP_Feature);

    std::vector<cap_record> records;
    for (int t = 0; t < 3; ++t) records.insert(records.end(), tlc.caps[t].begin(), tlc.caps[t].end());

    top_collection out;
    out.usage_page = tlc.usage_page;
    out.usage = tlc.usage;
    out.usable = true;
    out.preparsed = make_block(caps, records, true);
    out.input_report_ids = tlc.input_ids;
    out.input_report_byte_length = caps.InputReportByteLength;
    return out;
}

std::vector<top_collection> parser::run() {
    size_t i = 0;
    while (i < len_ && !bad_) {
        const uint8_t prefix = desc_[i];
        if (prefix == long_item_prefix) {
            // Long items: prefix, data size, tag, data. None is defined, so skip the data.
            if (len_ - i < 3 || len_ - i - 3 < desc_[i + 1]) {
                bad_ = true;
                break;
            }
            i += 3 + static_cast<size_t>(desc_[i + 1]);
            continue;
        }
        static const size_t sizes[4] = {0, 1, 2, 4};
        const size_t size = sizes[prefix & 0x03];
        if (len_ - i - 1 < size) {
            bad_ = true;  // the item's data runs past the end
            break;
        }
        uint32_t data = 0;
        for (size_t b = 0; b < size; ++b) data |= static_cast<uint32_t>(desc_[i + 1 + b]) << (8 * b);
        item(static_cast<uint8_t>(prefix & 0xFC), data, size);
        i += 1 + size;
    }
    // Unclosed collections, no collection at all, or reports both with and without IDs.
    if (!open_.empty() || tlcs_.empty() || (numbered_ && unnumbered_)) bad_ = true;

    std::vector<top_collection> out;
    if (bad_) {
        top_collection broken;
        if (!tlcs_.empty()) {
            broken.usage_page = tlcs_.front().usage_page;
            broken.usage = tlcs_.front().usage;
        }
        broken.usable = false;
        broken.preparsed = make_block(HIDP_CAPS{}, {}, false);
        out.push_back(std::move(broken));
        return out;
    }
    for (const collection_build& tlc : tlcs_) out.push_back(finish(tlc));
    return out;
}

}  // namespace

std::vector<top_collection> parse_descriptor(const unsigned char* desc, size_t len) {
    if (desc == nullptr) len = 0;
    parser p(desc, len);
    return p.run();
}

bool read_header(const void* block, block_header& out) {
    if (block == nullptr) return false;
    // Compare the tag byte by byte so that a short foreign block is read no further than the
    // first byte that differs.
    const unsigned char* bytes = static_cast<const unsigned char*>(block);
    for (size_t i = 0; i < sizeof(block_magic); ++i) {
        if (bytes[i] != block_magic[i]) return false;
    }
    std::memcpy(&out, block, sizeof(out));
    const uint64_t needed = sizeof(block_header) + static_cast<uint64_t>(out.cap_count) * sizeof(cap_record);
    return out.total_size == needed;
}

cap_record read_cap(const void* block, uint32_t index) {
    cap_record r;
    const unsigned char* bytes = static_cast<const unsigned char*>(block);
    std::memcpy(&r, bytes + sizeof(block_header) + static_cast<size_t>(index) * sizeof(cap_record), sizeof(r));
    return r;
}

}  // namespace winsim::hid
