/*
 * Reads particle effects from XML into records kept by name, and builds live groups from those
 * records on request. Loading parses the text and sorts each group's child elements into maps by
 * kind; nothing is built at that point. BuildGroup then looks up the named group and model, makes
 * the model, and uses a short-lived builder to add emitters, modifiers, curves and a renderer. A
 * missing group or model yields no group, while a part that cannot be made comes back null or is
 * skipped and the rest is still built. Loading must come before building, and one set of records
 * can serve many builds.
 */
#include "Scenery/particles/SparkLoader.h"

#include <fstream>
#include <sstream>

#include "Scenery/particles/QuadRenderer.h"
#include "platform/Log.h"
#include "resources/MemoryStream.h"

namespace Pfx {

using namespace Orv::Particles;

namespace {

TVec3 ToVec3(const TVector3& v) { return TVec3(v.x, v.y, v.z); }

// The names of a list: every key for "*", else the non-empty pieces between ";".
template <class M> std::vector<std::string> ListNames(const M& map, const std::string& list) {
    std::vector<std::string> names;
    if (list == "*") {
        for (const auto& kv : map)
            names.push_back(kv.first);
        return names;
    }
    size_t start = 0;
    // Running up to and including the list's size lets the last piece end without a semicolon.
    // "a;;b" gives a and b, the piece of no length between them being dropped.
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        if (end > start)
            names.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

template <class R> void ReadInto(CGroupData::TMap<R>& map, const pugi::xml_node& element) {
    std::unique_ptr<R> record(new R());
    record->Read(element);
    // The name is known only once Read has run. A later record of the same kind and name replaces
    // the earlier one, which is freed.
    const std::string key = record->name;
    map[key] = std::move(record);
}

// Makes the parts of one group from its records. It keeps a reference to the records and a plain
// device pointer, so it must not outlive either; BuildGroup uses it as a local.
class CBuilder {
public:
    CBuilder(const CGroupData& data, irr::IrrlichtDevice* device) : m_data(data), m_device(device) {}

    // Returns the log line already begun with the file, group and part, so that the caller only
    // has to stream the reason after it.
    Orv::TLogStatement Reject(const char* kind, const std::string& name) {
        Orv::TLogStatement line = Orv::GetAppLog();
        line.BeginError();
        line << "Particle file " << m_data.source << ": group '" << m_data.name << "', " << kind << " '" << name
             << "' left out: ";
        return line;
    }

    // Zones are not shared by reference in the data: emitters and modifiers pass their own name
    // here, so a zone belongs to the part it shares its name with. Each call makes a new zone
    // object.
    TZonePtr MakeZone(const std::string& name) {
        const CZoneData* r = m_data.FindZone(name);
        if (!r)
            return nullptr;
        switch (r->zonetype) {
        case Generated::ZONE_AABOX:
            return std::make_shared<CAABoxZone>(ToVec3(r->position), ToVec3(r->aabox_Dimension));
        case Generated::ZONE_LINE:
            return std::make_shared<CLineZone>(ToVec3(r->line_Bound1), ToVec3(r->line_Bound2));
        case Generated::ZONE_PLANE:
            return std::make_shared<CPlaneZone>(ToVec3(r->position), ToVec3(r->normal));
        case Generated::ZONE_RING:
            return std::make_shared<CRingZone>(ToVec3(r->position), ToVec3(r->normal), r->ring_RadiusMinMax.x,
                                               r->ring_RadiusMinMax.y);
        case Generated::ZONE_SPHERE:
            return std::make_shared<CSphereZone>(ToVec3(r->position), r->sphere_Radius);
        // Any other zone type becomes a point at the record's position, so a zone record that
        // exists always gives a zone.
        default:
            return std::make_shared<CPointZone>(ToVec3(r->position));
        }
    }

    TEmitterPtr MakeEmitter(const std::string& name) {
        const CEmitterData* r = m_data.FindEmitter(name);
        if (!r) {
            Reject("emitter", name) << "no such emitter";
            return nullptr;
        }
        TZonePtr zone = MakeZone(r->name);
        // An emitter without a zone of the same name is given up without a log line, unlike an
        // unknown name or type.
        if (!zone)
            return nullptr;
        TEmitterPtr e;
        switch (r->emitterType) {
        case Generated::EMITTER_NORMAL:
            e = std::make_shared<CNormalEmitter>(r->normInverted);
            break;
        case Generated::EMITTER_SPHERIC:
            e = std::make_shared<CSphericEmitter>(ToVec3(r->direction), r->sphericAngles.x, r->sphericAngles.y);
            break;
        case Generated::EMITTER_STRAIGHT:
            e = std::make_shared<CStraightEmitter>(ToVec3(r->direction));
            break;
        default:
            Reject("emitter", name) << "emitters of type random and static are not built";
            return nullptr;
        }
        e->SetZone(zone, true);
        e->SetFlow(r->flow);
        e->SetForce(r->force.x, r->force.y);
        // A tank of 0 is not passed on, leaving the emitter with the tank it was constructed with.
        if (r->tank != 0)
            e->SetTank(r->tank);
        e->SetActive(r->active);
        return e;
    }

    TModifierPtr MakeModifier(const std::string& name) {
        const CModifierData* r = m_data.FindModifier(name);
        if (!r)
            return nullptr;
        TZonePtr zone = MakeZone(r->name);
        // The zone is required even for a modifier that will run on the always trigger and never
        // consult it.
        if (!zone)
            return nullptr;
        TModifierPtr m;
        switch (r->type) {
        case Generated::MODIFIER_DESTROYER:
            m = std::make_shared<CDestroyer>();
            break;
        case Generated::MODIFIER_OBSTACLE: {
            auto o = std::make_shared<CObstacle>();
            o->SetBouncingRatio(r->obstacle_Bouncing);
            o->SetFriction(r->obstacle_Friction);
            m = o;
            break;
        }
        case Generated::MODIFIER_POINT_MASS: {
            auto p = std::make_shared<CPointMass>();
            p->SetMass(r->pointMass_Mass);
            p->SetMinDistance(r->pointMass_MinDistance);
            p->SetPosition(ToVec3(r->pointMass_Position));
            m = p;
            break;
        }
        case Generated::MODIFIER_VORTEX: {
            auto v = std::make_shared<CVortex>();
            v->SetAttractionSpeed(r->vortex_AttractionSpeed, r->vortex_AttractionSpeed_Linear);
            v->SetDirection(ToVec3(r->vortex_Direction));
            v->EnableParticleKilling(r->vortex_EnableKilling);
            v->SetEyeRadius(r->vortex_EyeRadius);
            v->SetPosition(ToVec3(r->vortex_Position));
            v->SetRotationSpeed(r->vortex_RotationSpeed, r->vortex_RotationSpeed_Angular);
            m = v;
            break;
        }
        // An unknown modifier type gives null and no log line.
        default:
            return nullptr;
        }
        // The answer is ignored on purpose of keeping the kind's default: an obstacle given
        // trigger 2 refuses it and stays on the intersect trigger.
        m->SetTrigger(uint32_t(r->trigger));
        m->SetLocalToSystem(r->localToSystem);
        m->SetActive(r->active);
        m->SetZone(zone, false);
        return m;
    }

    void ApplyInterpolator(CModel& model, const std::string& name) {
        const CInterpolatorData* r = m_data.FindInterpolator(name);
        if (!r)
            return;
        const int32_t ref = r->attachedTo;
        // The file counts parameters from 1, so 5 means EParam 4, the size. Values outside 1 to 12
        // fall back to red.
        const EParam param = ref >= 1 && ref <= 12 ? EParam(ref - 1) : PARAM_RED;
        CInterpolator* curve = model.GetInterpolator(param);
        // The curve exists only where the model's interpolated mask has the bit, so the record
        // alone is not enough to animate a parameter.
        if (!curve) {
            Reject("interpolator", name) << "its parameter is not interpolated by the model";
            return;
        }
        // Nothing clears the curve first. Two interpolators attached to the same parameter merge
        // their entries, and the looping flag of the one applied last holds.
        curve->EnableLooping(r->loopingEnabled);
        if (r->dataSource == Generated::DATA_SOURCE_POINTS) {
            // Each point gives both curves the same y, so the particles' blends make no difference
            // here. Only the sine source can spread them.
            for (const TVector2& p : r->graph)
                curve->AddEntry(p.x, p.y);
        } else if (r->dataSource == Generated::DATA_SOURCE_SINE) {
            int32_t samples = r->sin_NbSamples;
            // The sample count comes from the file and sets how many entries are inserted, so it
            // is capped. A negative count is turned into 0 further down, as the cast to unsigned
            // would make it huge, and then no entries are added.
            if (samples > CSparkLoader::kMaxSamples) {
                Orv::GetAppLog().BeginError() << "Particle file " << m_data.source << ": group '" << m_data.name
                                              << "', interpolator '" << name << "': " << samples
                                              << " samples held to " << CSparkLoader::kMaxSamples;
                samples = CSparkLoader::kMaxSamples;
            }
            curve->GenerateSinCurve(r->sin_Period, r->sin_Amplitude.x, r->sin_Amplitude.y, r->sin_Offset.x,
                                    r->sin_Offset.y, r->sin_StartX, float(r->sin_Length),
                                    samples > 0 ? uint32_t(samples) : 0u);
        }
    }

    TRendererPtr MakeRenderer(const std::string& name) {
        const CRendererData* r = m_data.FindRenderer(name);
        // An unknown name or another renderer type gives null, which BuildGroup passes to the
        // group as it is.
        if (!r || r->type != Generated::RENDERER_IRR_QUAD)
            return nullptr;
        // Without a device the renderer is still made with its settings, but it gets no texture
        // and its Render returns at once.
        irr::video::IVideoDriver* driver = m_device ? m_device->getVideoDriver() : nullptr;
        auto q = std::make_shared<CQuadRenderer>(driver, 1.f, 1.f);
        if (driver && !r->texture.empty()) {
            // Through the resource pack, so names follow the data's rules.
            if (irr::io::IReadFile* file = Orv::Internal::CIrrcompatibleMemoryStream::CreateFromResource(r->texture)) {
                // SetTexture takes its own reference to the texture. The file reader is ours and
                // is dropped once the driver has loaded from it.
                q->SetTexture(driver->getTexture(file));
                file->drop();
            }
        }
        // Set even if no texture was loaded; MakeMaterial also checks for the texture itself.
        q->SetTexturingMode(TEXTURE_2D);
        q->SetScale(r->scale.x, r->scale.y);
        // A number outside the known modes ends in the default case of MakeMaterial, which does
        // not blend.
        q->SetBlending(EBlending(r->blending));
        q->EnableDepthWrite(r->depthWrite);
        q->EnableDepthTest(r->depthTest);
        q->EnableAlphaTest(r->alphaTest);
        q->SetAlphaTestThreshold(r->alphaTestThreshold);
        return q;
    }

    TModelPtr MakeModel(const CModelData& r) {
        auto model = std::make_shared<CModel>(uint32_t(r.enableFlag), uint32_t(r.mutableFlag),
                                              uint32_t(r.randomFlag), uint32_t(r.interpolatedFlag));
        // The order must follow EParam from red to angle, because the loop below uses the list
        // index as the parameter.
        const std::vector<float>* lists[] = {&r.param_Red,  &r.param_Green, &r.param_Blue, &r.param_Alpha,
                                             &r.param_Size, &r.param_Mass,  &r.param_Angle};
        for (int i = 0; i < 7; ++i)
            if (model->IsEnabled(EParam(i)))
                SetParam(*model, EParam(i), *lists[i]);
        // Texture index is bit 7, the first above this mask. A higher bit alone also leads in
        // here, but CModel::SetParam then refuses the values because bit 7 is not enabled.
        if (uint32_t(r.enableFlag) & ~0x7Fu) {
            // The values are copied into floats because SetParam takes a float list.
            const std::vector<float> indices(r.param_TextureIndex.begin(), r.param_TextureIndex.end());
            SetParam(*model, PARAM_TEXTURE_INDEX, indices);
        }
        model->SetLifeTime(r.lifeTimeMinMax.x, r.lifeTimeMinMax.y);
        model->SetImmortal(r.immortal);
        return model;
    }

private:
    static void SetParam(CModel& model, EParam p, const std::vector<float>& v) {
        // The number of values chooses the meaning: one is constant, two are start and end or
        // random bounds, four are both pairs of bounds. Any other count leaves the model's default
        // in place.
        if (v.size() == 1)
            model.SetParam(p, v[0]);
        else if (v.size() == 2)
            model.SetParam(p, v[0], v[1]);
        else if (v.size() == 4)
            model.SetParam(p, v[0], v[1], v[2], v[3]);
    }

    const CGroupData& m_data;
    irr::IrrlichtDevice* m_device;
};

} // namespace

// ---------------------------------------------------------------- records

CPreviewPreferences::CPreviewPreferences() {
    // The base's constructor has already run, so these limits replace what it set.
    camera_zlimits.x = 0.05f;
    camera_zlimits.y = 1000.f;
}

void CPreviewPreferences::Read(const pugi::xml_node& element) {
    Generated::MPreviewPreferences::Read(element);
    // The default size applies only when both sides are zero; a window with one side given is kept
    // as read.
    if (window_size.a == 0 && window_size.b == 0) {
        window_size.a = 1024;
        window_size.b = 768;
    }
}

void CGroupData::Read(const pugi::xml_node& element) {
    // The group's own fields are read by the base, and the loop then collects its parts.
    Generated::MGroup::Read(element);
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        // Text and comments are nodes too and are passed over. Elements of a kind not listed below
        // are ignored without a message.
        if (child.type() != pugi::node_element)
            continue;
        const std::string kind = child.name();
        if (kind == "Renderer")
            ReadInto(renderers, child);
        else if (kind == "Model")
            ReadInto(models, child);
        else if (kind == "Emitter")
            ReadInto(emitters, child);
        else if (kind == "Zone")
            ReadInto(zones, child);
        else if (kind == "Modifier")
            ReadInto(modifiers, child);
        else if (kind == "Interpolator")
            ReadInto(interpolators, child);
    }
}

// ---------------------------------------------------------------- loader

std::unique_ptr<CSparkLoader> CSparkLoader::FromFile(const std::string& path) {
    std::unique_ptr<CSparkLoader> loader(new CSparkLoader());
    // Binary mode keeps the bytes unchanged, so a parse error's offset matches the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Orv::GetAppLog().BeginError() << "Particle file " << path << ": cannot be read";
        // A file that cannot be opened still gives a loader, just one with no groups read, so the
        // caller cannot tell failure from a null result.
        return loader;
    }
    std::ostringstream text;
    text << in.rdbuf();
    loader->LoadFromString(text.str(), path);
    return loader;
}

void CSparkLoader::LoadFromString(const std::string& text, const std::string& source) {
    // pugixml parses in place: it writes into this buffer and the document points into it, so the
    // text must be our own copy and stay untouched while doc lives.
    m_text = text;
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer_inplace(m_text.empty() ? nullptr : &m_text[0], m_text.size(), pugi::parse_default,
                                pugi::encoding_utf8);
    // Text of zero length is not logged as an error and simply stops at the missing System
    // element. After a real parse error nothing is taken from the document, and groups loaded
    // earlier stay.
    if (!parsed && !m_text.empty()) {
        Orv::GetAppLog().BeginError() << "Particle file " << source << ": " << parsed.description()
                                      << " at offset " << int32_t(parsed.offset);
        return;
    }
    const pugi::xml_node system = doc.child("System");
    if (!system)
        return;
    // If there is no Preview element, child() gives a null node and Read still runs, so the window
    // size check is made either way.
    m_preview.Read(system.child("Preview"));
    for (pugi::xml_node g = system.child("Group"); g; g = g.next_sibling("Group")) {
        std::unique_ptr<CGroupData> group(new CGroupData());
        // Kept with the group so that messages logged during a later build can name the file.
        group->source = source;
        group->Read(g);
        const std::string key = group->name;
        // A second group of the same name replaces the first.
        m_groups[key] = std::move(group);
    }
}

TGroupPtr CSparkLoader::BuildGroup(const std::string& groupName, const std::string& modelName,
                                   const std::string& rendererName, const std::string& emitters,
                                   const std::string& modifiers, const std::string& interpolators,
                                   irr::IrrlichtDevice* device) const {
    const CGroupData* data = FindGroupData(groupName);
    // An unknown group returns null silently, while an unknown model is logged.
    if (!data)
        return nullptr;
    CBuilder build(*data, device);
    const CModelData* modelData = data->FindModel(modelName);
    if (!modelData) {
        build.Reject("model", modelName) << "the group has no such model; no group is built";
        return nullptr;
    }
    int32_t capacity = data->capacity;
    // Checked before the cast to unsigned below, where -1 would become 4294967295 particles.
    // Values out of range are held to 0 or the maximum and the group is still built.
    if (capacity < 0 || capacity > kMaxCapacity) {
        const int32_t held = capacity < 0 ? 0 : kMaxCapacity;
        Orv::GetAppLog().BeginError() << "Particle file " << data->source << ": group '" << data->name
                                      << "' capacity " << capacity << " held to " << held;
        capacity = held;
    }
    // The pointer is kept here as well as given to the group, because the curves are filled in
    // later through it.
    TModelPtr model = build.MakeModel(*modelData);
    TGroupPtr group = std::make_shared<CGroup>(model, uint32_t(capacity));
    group->SetGravity(ToVec3(data->gravity));
    group->EnableAABBComputing(data->enableAABBComputing);
    group->EnableDistanceComputation(data->enableDistanceComputation);
    group->EnableSorting(data->enableSorting);

    for (const std::string& name : ListNames(data->emitters, emitters))
        group->AddEmitter(build.MakeEmitter(name));
    for (const std::string& name : ListNames(data->modifiers, modifiers))
        group->AddModifier(build.MakeModifier(name));
    // This relies on MakeModel having run, since the curve objects are created in the model's
    // constructor. For "*" the map's order decides which interpolator is applied last.
    for (const std::string& name : ListNames(data->interpolators, interpolators))
        build.ApplyInterpolator(*model, name);
    group->SetRenderer(build.MakeRenderer(rendererName));
    return group;
}

} // namespace Pfx
