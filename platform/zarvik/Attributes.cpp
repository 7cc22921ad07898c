// Custom attributes made from the metadata's records when reflection asks
// for them: a new object of the attribute's class, filled by what its
// constructor stores, for each matching record.
#include "platform/zarvik/Registry.h"
#include "platform/zarvik/Zarvik.h"

#include <vector>

namespace zarvik {
namespace {

// Each query gathers pointers to the matching records and then makes one new object per record, so
// asking twice gives distinct attributes. A null filter matches every record. Nothing here caches
// or locks, and the gathered pointers refer into the metadata's own vectors, which must not grow
// until make_attributes is done.
void collect_attributes(const std::vector<ZarvikAttributeRecord>& records, ZarvikClass* filter,
                        std::vector<const ZarvikAttributeRecord*>& out) {
    for (const ZarvikAttributeRecord& record : records)
        if (!filter || zarvik_class_has_parent(record.klass, filter)) out.push_back(&record);
}

ZarvikArray* make_attributes(const std::vector<const ZarvikAttributeRecord*>& records, ZarvikClass* filter) {
    // The array is typed by the filter when there is one, and no match gives an empty array, not
    // null.
    ZarvikArray* array = zarvik_array_new(filter ? filter : corlib().attribute, records.size());
    auto** items = reinterpret_cast<ZarvikObject**>(zarvik_array_data(array));
    for (size_t i = 0; i < records.size(); ++i) {
        ZarvikObject* attribute = zarvik_object_new(records[i]->klass);
        // A record without an init leaves the object as zarvik_object_new made it.
        if (records[i]->init) records[i]->init(attribute);
        items[i] = attribute;
    }
    return array;
}

}  // namespace
}  // namespace zarvik

extern "C" {

ZarvikArray* zarvik_class_get_custom_attributes(ZarvikClass* klass, ZarvikClass* filter) {
    std::vector<const ZarvikAttributeRecord*> records;
    if (klass) zarvik::collect_attributes(klass->attribute_records, filter, records);
    return zarvik::make_attributes(records, filter);
}

// The method's own attributes come first, then those of the nearest base onwards; repeats of one
// attribute class are kept.
ZarvikArray* zarvik_method_get_custom_attributes(const ZarvikMethod* method, ZarvikClass* filter, bool inherit) {
    std::vector<const ZarvikAttributeRecord*> records;
    if (method) zarvik::collect_attributes(method->attribute_records, filter, records);
    // The methods this one overrides hold the same vtable slot in the bases.
    if (method && inherit && (method->flags & kZarvikMethodVirtual) && method->slot >= 0) {
        for (const ZarvikClass* base = method->klass->parent; base; base = base->parent) {
            // A base whose vtable is too short does not have this slot: slot 5 needs at least 6
            // entries.
            if (static_cast<size_t>(method->slot) >= base->vtable.size()) break;
            const ZarvikMethod* overridden = base->vtable[method->slot];
            // A base that only inherits the method holds its ancestor's entry. If C overrides A's
            // method and B between them does not, B is passed over and A's attributes are
            // collected once, at A.
            if (overridden && overridden->klass == base)
                zarvik::collect_attributes(overridden->attribute_records, filter, records);
        }
    }
    return zarvik::make_attributes(records, filter);
}

ZarvikArray* zarvik_field_get_custom_attributes(const ZarvikField* field, ZarvikClass* filter) {
    std::vector<const ZarvikAttributeRecord*> records;
    if (field) zarvik::collect_attributes(field->attribute_records, filter, records);
    return zarvik::make_attributes(records, filter);
}

}  // extern "C"
