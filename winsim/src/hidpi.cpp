// HidP_GetCaps, HidP_GetButtonCaps, HidP_GetValueCaps, HidP_GetUsages, HidP_GetUsageValue,
// HidP_GetUsageValueArray and HidP_GetData over
// winsim's preparsed blocks, with the status codes Microsoft documents for each routine.
#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "hid_parser.h"
#include "internal.h"
#include "winsim/hidpi.h"

namespace {

using winsim::hid::block_header;
using winsim::hid::cap_record;

// Fields HidP_GetData has read since the last reset: the work a caller makes it do.
uint64_t data_fields_read = 0;

bool open_block(PHIDP_PREPARSED_DATA data, block_header& header) {
    return winsim::hid::read_header(data, header) && header.usable != 0;
}

bool valid_type(HIDP_REPORT_TYPE type) {
    return type == HidP_Input || type == HidP_Output || type == HidP_Feature;
}

USHORT report_length(const HIDP_CAPS& caps, HIDP_REPORT_TYPE type) {
    switch (type) {
        case HidP_Input: return caps.InputReportByteLength;
        case HidP_Output: return caps.OutputReportByteLength;
        default: return caps.FeatureReportByteLength;
    }
}

// Link collection 0 means anywhere in the top-level collection; HIDP_LINK_COLLECTION_ROOT means
// the top-level collection itself.
bool link_matches(uint16_t cap_link, USHORT wanted) {
    if (wanted == HIDP_LINK_COLLECTION_UNSPECIFIED) return true;
    if (wanted == HIDP_LINK_COLLECTION_ROOT) return cap_link == 0;
    return cap_link == wanted;
}

// Report fields are packed least significant bit first (HID 1.11 5.8).
uint32_t read_field(const unsigned char* report, ULONG length, uint32_t bit_offset, uint32_t bit_size) {
    uint32_t value = 0;
    const uint32_t bits = std::min<uint32_t>(bit_size, 32);
    for (uint32_t i = 0; i < bits; ++i) {
        const uint64_t at = static_cast<uint64_t>(bit_offset) + i;
        if (at / 8 >= length) break;
        if ((report[at / 8] >> (at % 8)) & 1u) value |= 1u << i;
    }
    return value;
}

// What every report-reading routine checks before it looks at the report's contents.
NTSTATUS check_report(PHIDP_PREPARSED_DATA data, HIDP_REPORT_TYPE type, PCHAR report, ULONG length,
                      block_header& header) {
    if (!open_block(data, header)) return HIDP_STATUS_INVALID_PREPARSED_DATA;
    if (!valid_type(type)) return HIDP_STATUS_INVALID_REPORT_TYPE;
    if (report == nullptr || length == 0 || length < report_length(header.caps, type)) {
        return HIDP_STATUS_INVALID_REPORT_LENGTH;
    }
    return HIDP_STATUS_SUCCESS;
}

template <typename Caps>
void fill_common(const cap_record& r, Caps& c) {
    std::memset(&c, 0, sizeof(c));
    c.UsagePage = r.usage_page;
    c.ReportID = r.report_id;
    c.IsAlias = r.is_alias;
    c.BitField = r.bit_field;
    c.LinkCollection = r.link_collection;
    c.LinkUsage = r.link_usage;
    c.LinkUsagePage = r.link_usage_page;
    c.IsRange = r.is_range;
    c.IsStringRange = r.is_string_range;
    c.IsDesignatorRange = r.is_designator_range;
    c.IsAbsolute = r.is_absolute;
    c.ReportCount = r.report_count;
    // The Range and NotRange views share storage; Windows fills the Range view in both cases,
    // so NotRange.Usage is the usage and its Reserved neighbours repeat it.
    c.Range.UsageMin = r.usage_min;
    c.Range.UsageMax = r.usage_max;
    c.Range.StringMin = r.string_min;
    c.Range.StringMax = r.string_max;
    c.Range.DesignatorMin = r.designator_min;
    c.Range.DesignatorMax = r.designator_max;
    c.Range.DataIndexMin = r.data_index_min;
    c.Range.DataIndexMax = r.data_index_max;
}

// Shared by both capability listings: fills what fits, says how many were written.
template <typename Caps>
NTSTATUS list_caps(HIDP_REPORT_TYPE type, bool buttons, Caps* out, PUSHORT length, PHIDP_PREPARSED_DATA data) {
    block_header header;
    if (!open_block(data, header)) return HIDP_STATUS_INVALID_PREPARSED_DATA;
    if (!valid_type(type)) return HIDP_STATUS_INVALID_REPORT_TYPE;
    if (length == nullptr) return HIDP_STATUS_INTERNAL_ERROR;  // Windows would fault here
    const USHORT room = *length;
    USHORT written = 0;
    size_t matching = 0;
    for (uint32_t i = 0; i < header.cap_count; ++i) {
        const cap_record r = winsim::hid::read_cap(data, i);
        if (r.report_type != type || (r.is_button != 0) != buttons) continue;
        ++matching;
        if (written < room) {
            if (out == nullptr) return HIDP_STATUS_INTERNAL_ERROR;
            Caps c;
            fill_common(r, c);
            if constexpr (std::is_same_v<Caps, HIDP_VALUE_CAPS>) {
                c.HasNull = r.has_null;
                c.BitSize = r.bit_size;
                c.UnitsExp = r.units_exp;
                c.Units = r.units;
                c.LogicalMin = r.logical_min;
                c.LogicalMax = r.logical_max;
                c.PhysicalMin = r.physical_min;
                c.PhysicalMax = r.physical_max;
            }
            out[written++] = c;
        }
    }
    *length = written;
    if (matching == 0) return HIDP_STATUS_USAGE_NOT_FOUND;
    return written < matching ? HIDP_STATUS_BUFFER_TOO_SMALL : HIDP_STATUS_SUCCESS;
}

// The usage an array field's value selects from this record's part of the usage list, or 0.
USAGE array_usage(const cap_record& r, uint32_t raw) {
    int64_t value = raw;
    if (r.logical_min < 0 && r.bit_size > 0 && r.bit_size < 32 && (raw >> (r.bit_size - 1)) & 1u) {
        value = static_cast<int64_t>(raw) - (int64_t{1} << r.bit_size);  // the field is signed
    }
    int64_t lmin = r.logical_min;
    int64_t lmax = r.logical_max;
    if (lmax < lmin) lmax = (r.bit_size >= 32) ? 0xFFFFFFFFll : (int64_t{1} << r.bit_size) - 1;
    if (value < lmin || value > lmax) return 0;  // out of range: no control is active
    const int64_t index = value - lmin - r.array_index;
    if (index < 0 || index > r.usage_max - r.usage_min) return 0;
    return static_cast<USAGE>(r.usage_min + index);
}

// The first value capability of that page, usage and link collection in the report's ID, as
// the value routines find it: USAGE_NOT_FOUND when there is none, INCOMPATIBLE_REPORT_ID when
// there is one in another report only.
NTSTATUS find_value_cap(PHIDP_PREPARSED_DATA data, const block_header& header, HIDP_REPORT_TYPE type, USAGE page,
                        USHORT link, USAGE usage, PCHAR report, cap_record* out) {
    bool elsewhere = false;
    for (uint32_t i = 0; i < header.cap_count; ++i) {
        const cap_record r = winsim::hid::read_cap(data, i);
        if (r.report_type != type || r.is_button || r.usage_page != page) continue;
        if (usage < r.usage_min || usage > r.usage_max) continue;
        if (!link_matches(r.link_collection, link)) continue;
        if (r.report_id != static_cast<unsigned char>(report[0])) {
            elsewhere = true;
            continue;
        }
        *out = r;
        return HIDP_STATUS_SUCCESS;
    }
    return elsewhere ? HIDP_STATUS_INCOMPATIBLE_REPORT_ID : HIDP_STATUS_USAGE_NOT_FOUND;
}

}  // namespace

NTSTATUS HidP_GetCaps(PHIDP_PREPARSED_DATA PreparsedData, PHIDP_CAPS Capabilities) {
    block_header header;
    if (!open_block(PreparsedData, header)) return HIDP_STATUS_INVALID_PREPARSED_DATA;
    if (Capabilities == nullptr) return HIDP_STATUS_INTERNAL_ERROR;
    *Capabilities = header.caps;
    return HIDP_STATUS_SUCCESS;
}

NTSTATUS HidP_GetButtonCaps(HIDP_REPORT_TYPE ReportType, PHIDP_BUTTON_CAPS ButtonCaps, PUSHORT ButtonCapsLength,
                            PHIDP_PREPARSED_DATA PreparsedData) {
    return list_caps(ReportType, true, ButtonCaps, ButtonCapsLength, PreparsedData);
}

NTSTATUS HidP_GetValueCaps(HIDP_REPORT_TYPE ReportType, PHIDP_VALUE_CAPS ValueCaps, PUSHORT ValueCapsLength,
                           PHIDP_PREPARSED_DATA PreparsedData) {
    return list_caps(ReportType, false, ValueCaps, ValueCapsLength, PreparsedData);
}

NTSTATUS HidP_GetUsages(HIDP_REPORT_TYPE ReportType, USAGE UsagePage, USHORT LinkCollection, PUSAGE UsageList,
                        PULONG UsageLength, PHIDP_PREPARSED_DATA PreparsedData, PCHAR Report, ULONG ReportLength) {
    block_header header;
    const NTSTATUS checked = check_report(PreparsedData, ReportType, Report, ReportLength, header);
    if (checked != HIDP_STATUS_SUCCESS) return checked;
    if (UsageLength == nullptr) return HIDP_STATUS_INTERNAL_ERROR;
    const unsigned char* report = reinterpret_cast<const unsigned char*>(Report);

    bool page_anywhere = false;
    bool page_here = false;
    std::vector<USAGE> down;
    for (uint32_t i = 0; i < header.cap_count; ++i) {
        const cap_record r = winsim::hid::read_cap(PreparsedData, i);
        if (r.report_type != ReportType || !r.is_button || r.usage_page != UsagePage) continue;
        if (!link_matches(r.link_collection, LinkCollection)) continue;
        page_anywhere = true;
        if (r.report_id != report[0]) continue;
        page_here = true;
        for (uint32_t f = 0; f < r.report_count; ++f) {
            const uint32_t raw = read_field(report, ReportLength, r.bit_offset + f * r.bit_size, r.bit_size);
            USAGE usage = 0;
            if (r.is_array) {
                usage = array_usage(r, raw);
            } else if (raw != 0) {
                // Fields past the end of a range repeat its last usage.
                usage = static_cast<USAGE>(std::min<uint32_t>(r.usage_min + f, r.usage_max));
            }
            if (usage != 0 && std::find(down.begin(), down.end(), usage) == down.end()) down.push_back(usage);
        }
    }
    if (!page_anywhere) return HIDP_STATUS_USAGE_NOT_FOUND;
    if (!page_here) return HIDP_STATUS_INCOMPATIBLE_REPORT_ID;

    const ULONG room = *UsageLength;
    const ULONG fitting = std::min<ULONG>(room, static_cast<ULONG>(down.size()));
    if (fitting > 0 && UsageList == nullptr) return HIDP_STATUS_INTERNAL_ERROR;
    std::copy(down.begin(), down.begin() + fitting, UsageList);
    *UsageLength = static_cast<ULONG>(down.size());
    return down.size() > room ? HIDP_STATUS_BUFFER_TOO_SMALL : HIDP_STATUS_SUCCESS;
}

NTSTATUS HidP_GetUsageValue(HIDP_REPORT_TYPE ReportType, USAGE UsagePage, USHORT LinkCollection, USAGE Usage,
                            PULONG UsageValue, PHIDP_PREPARSED_DATA PreparsedData, PCHAR Report,
                            ULONG ReportLength) {
    block_header header;
    const NTSTATUS checked = check_report(PreparsedData, ReportType, Report, ReportLength, header);
    if (checked != HIDP_STATUS_SUCCESS) return checked;
    if (UsageValue == nullptr) return HIDP_STATUS_INTERNAL_ERROR;
    cap_record r;
    const NTSTATUS found = find_value_cap(PreparsedData, header, ReportType, UsagePage, LinkCollection, Usage, Report, &r);
    if (found != HIDP_STATUS_SUCCESS) return found;
    // One usage over several fields is a usage value array, read with another routine.
    if (!r.is_range && r.report_count > 1) return HIDP_STATUS_IS_VALUE_ARRAY;
    const uint32_t field = static_cast<uint32_t>(Usage - r.usage_min);
    *UsageValue = read_field(reinterpret_cast<const unsigned char*>(Report), ReportLength, r.bit_offset + field * r.bit_size,
                             r.bit_size);
    return HIDP_STATUS_SUCCESS;
}

NTSTATUS HidP_GetData(HIDP_REPORT_TYPE ReportType, PHIDP_DATA DataList, PULONG DataLength,
                      PHIDP_PREPARSED_DATA PreparsedData, PCHAR Report, ULONG ReportLength) {
    block_header header;
    const NTSTATUS checked = check_report(PreparsedData, ReportType, Report, ReportLength, header);
    if (checked != HIDP_STATUS_SUCCESS) return checked;
    if (DataLength == nullptr) return HIDP_STATUS_INTERNAL_ERROR;
    const unsigned char* report = reinterpret_cast<const unsigned char*>(Report);

    bool report_exists = false;
    std::vector<HIDP_DATA> found;
    // A button that two fields turn on is one control.
    std::vector<bool> listed(0x10000, false);
    const auto add = [&found, &listed](uint32_t index, ULONG raw, bool button) {
        if (index > 0xFFFF || listed[index]) return;
        listed[index] = true;
        HIDP_DATA d;
        std::memset(&d, 0, sizeof(d));
        d.DataIndex = static_cast<USHORT>(index);
        if (button) {
            d.On = TRUE;
        } else {
            d.RawValue = raw;
        }
        found.push_back(d);
    };
    for (uint32_t i = 0; i < header.cap_count; ++i) {
        const cap_record r = winsim::hid::read_cap(PreparsedData, i);
        if (r.report_type != ReportType || r.report_id != report[0]) continue;
        report_exists = true;
        if (!r.is_button) {
            // One usage over several fields is a usage value array, which this routine leaves
            // to HidP_GetUsageValueArray.
            if (!r.is_range && r.report_count > 1) continue;
            const uint32_t fields = static_cast<uint32_t>(r.usage_max - r.usage_min) + 1;
            for (uint32_t f = 0; f < fields && f < r.report_count; ++f) {
                ++data_fields_read;
                add(r.data_index_min + f, read_field(report, ReportLength, r.bit_offset + f * r.bit_size, r.bit_size),
                    false);
            }
            continue;
        }
        for (uint32_t f = 0; f < r.report_count; ++f) {
            ++data_fields_read;
            const uint32_t raw = read_field(report, ReportLength, r.bit_offset + f * r.bit_size, r.bit_size);
            if (r.is_array) {
                const USAGE usage = array_usage(r, raw);
                if (usage != 0) add(r.data_index_min + (usage - r.usage_min), 0, true);
            } else if (raw != 0) {
                // Fields past the end of a range are its last usage again.
                add(r.data_index_min + std::min<uint32_t>(f, r.usage_max - r.usage_min), 0, true);
            }
        }
    }
    if (!report_exists) return HIDP_STATUS_REPORT_DOES_NOT_EXIST;
    // Microsoft leaves the list's order undocumented. It comes back last field first, so that a
    // caller leaning on data-index order fails here rather than on some device's descriptor.
    std::reverse(found.begin(), found.end());

    const ULONG room = *DataLength;
    const ULONG fitting = std::min<ULONG>(room, static_cast<ULONG>(found.size()));
    if (fitting > 0 && DataList == nullptr) return HIDP_STATUS_INTERNAL_ERROR;
    std::copy(found.begin(), found.begin() + fitting, DataList);
    *DataLength = static_cast<ULONG>(found.size());
    return found.size() > room ? HIDP_STATUS_BUFFER_TOO_SMALL : HIDP_STATUS_SUCCESS;
}

ULONG HidP_MaxDataListLength(HIDP_REPORT_TYPE ReportType, PHIDP_PREPARSED_DATA PreparsedData) {
    block_header header;
    if (!open_block(PreparsedData, header) || !valid_type(ReportType)) return 0;
    // One entry per data index HidP_GetData can give: usage value arrays are left out, as there.
    ULONG most = 0;
    for (uint32_t i = 0; i < header.cap_count; ++i) {
        const cap_record r = winsim::hid::read_cap(PreparsedData, i);
        if (r.report_type != ReportType) continue;
        if (!r.is_button && !r.is_range && r.report_count > 1) continue;
        most += static_cast<ULONG>(r.data_index_max - r.data_index_min) + 1;
    }
    return most;
}

NTSTATUS HidP_GetUsageValueArray(HIDP_REPORT_TYPE ReportType, USAGE UsagePage, USHORT LinkCollection, USAGE Usage,
                                 PCHAR UsageValue, USHORT UsageValueByteLength, PHIDP_PREPARSED_DATA PreparsedData,
                                 PCHAR Report, ULONG ReportLength) {
    block_header header;
    const NTSTATUS checked = check_report(PreparsedData, ReportType, Report, ReportLength, header);
    if (checked != HIDP_STATUS_SUCCESS) return checked;
    cap_record r;
    const NTSTATUS found = find_value_cap(PreparsedData, header, ReportType, UsagePage, LinkCollection, Usage, Report, &r);
    if (found != HIDP_STATUS_SUCCESS) return found;
    if (r.is_range || r.report_count < 2) return HIDP_STATUS_NOT_VALUE_ARRAY;
    const uint64_t bits = static_cast<uint64_t>(r.report_count) * r.bit_size;
    if (UsageValue == nullptr || UsageValueByteLength < (bits + 7) / 8) return HIDP_STATUS_BUFFER_TOO_SMALL;
    const unsigned char* report = reinterpret_cast<const unsigned char*>(Report);
    unsigned char* out = reinterpret_cast<unsigned char*>(UsageValue);
    std::memset(out, 0, UsageValueByteLength);
    for (uint64_t b = 0; b < bits; ++b) {
        const uint64_t at = r.bit_offset + b;
        if (at / 8 >= ReportLength) break;
        if ((report[at / 8] >> (at % 8)) & 1u) out[b / 8] = static_cast<unsigned char>(out[b / 8] | (1u << (b % 8)));
    }
    return HIDP_STATUS_SUCCESS;
}

namespace winsim {
namespace internal {
void reset_hidpi() { data_fields_read = 0; }
}  // namespace internal
uint64_t hidp_data_fields_read() { return data_fields_read; }
}  // namespace winsim
