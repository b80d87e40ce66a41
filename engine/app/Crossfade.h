#pragma once
// The black cross-fade that hides changes of the main scene: a state machine
// whose only states are the fade-out (darkens, then applies the pending SCENE
// change) and the fade-in (clears the screen again), and the quad that covers
// the screen with the fade value as its alpha.
//
//   holder.ChangeState(new Orv::Internal::CCrossfadeState_FADEOUT());
//   each drawn frame: quad.SetColor(alpha << 24); quad.Draw(driver); holder.RunFrame();
#include <cstdint>
#include <memory>
#include <vector>

#include <irrlicht.h>

namespace Orv {

class CApplication;

namespace Internal {

// One state of the application's state machine.
template <class TOwner>
class IState {
public:
    virtual ~IState() = default;
    virtual void Enter(TOwner& owner) = 0;
    virtual void Exit(TOwner& owner) = 0;
    // True while the state goes on.
    virtual bool Execute(TOwner& owner) = 0;
};

// Full sweep of either fade, in game-clock milliseconds.
constexpr uint64_t kCrossfadeTime = 400;

// What both fades share: a sweep of kCrossfadeTime on the game clock, placed
// at the first Execute so that it goes on from the current fade value.
class CCrossfadeStateBase : public IState<CApplication> {
public:
    void Enter(CApplication& app) override {}
    ~CCrossfadeStateBase() override = default;

    uint64_t GetStart() const { return m_start; }
    uint64_t GetEnd() const { return m_end; }

protected:
    // On the first call only: places the sweep so that the part already
    // covered by the fade value (its rest when clearing) lies behind now.
    void StartOnce(CApplication& app, bool clearing);
    // How far the sweep is at now, 0 at its start and 1 at its end.
    float Progress(uint64_t now) const;

private:
    uint64_t m_start = 0;
    uint64_t m_end = 0;
    bool m_started = false;
};

class CCrossfadeState_FADEIN : public CCrossfadeStateBase {
public:
    // Leaves the screen clear (fade value 0).
    void Exit(CApplication& app) override;
    // Clears from the current fade value; false once it is at most 0.01.
    bool Execute(CApplication& app) override;
    ~CCrossfadeState_FADEIN() override = default;
};

class CCrossfadeState_FADEOUT : public CCrossfadeStateBase {
public:
    // Leaves the screen black (fade value 1).
    void Exit(CApplication& app) override;
    // Darkens from the current fade value; once dark, applies the pending
    // main-scene change and answers false.
    bool Execute(CApplication& app) override;
    ~CCrossfadeState_FADEOUT() override = default;
};

// Holds the current state (owned). A state replaced while its own Execute
// runs (the fade-out's scene change starts the fade-in) is kept alive until
// that call has returned.
class CStateHolder {
public:
    explicit CStateHolder(CApplication* owner) : m_owner(owner) {}
    ~CStateHolder();
    CStateHolder(const CStateHolder&) = delete;
    CStateHolder& operator=(const CStateHolder&) = delete;

    // Exit and destroy the current state, then make state (owned, may be
    // null) current and Enter it.
    void ChangeState(IState<CApplication>* state);
    IState<CApplication>* GetState() const { return m_state.get(); }
    bool IsRunning() const { return m_state != nullptr; }

    // One frame of the state machine: Execute the current state; when it
    // ends, Execute the state that is now current once more (the first call
    // may have replaced it); when that ends too, Exit it and empty the holder.
    void RunFrame();

private:
    bool Execute(IState<CApplication>* state);

    CApplication* m_owner;
    std::unique_ptr<IState<CApplication>> m_state;
    // States replaced while executing, freed after their Execute returns.
    std::vector<std::unique_ptr<IState<CApplication>>> m_retired;
    int m_executing = 0;
};

} // namespace Internal

// A black quad over the whole screen whose alpha is the fade value.
class CCrossfadeQuad {
public:
    CCrossfadeQuad();
    virtual ~CCrossfadeQuad() = default;
    virtual void SetSize(int32_t width, int32_t height);
    virtual void SetColor(uint32_t argb);
    // Whether the quad's texture is read filtered, as the widgets' pictures
    // mostly are (the pixels are the same either way).
    void SetBilinearFilter(bool on);
    // Nothing without a driver.
    virtual void Draw(irr::video::IVideoDriver* driver);

    const irr::video::S3DVertex2TCoords* GetVertices() const { return m_vertices; }
    uint32_t GetColor() const { return m_color; }

private:
    irr::video::S3DVertex2TCoords m_vertices[4];
    uint16_t m_indices[6] = {0, 1, 2, 0, 2, 3};
    irr::video::SMaterial m_material;
    uint32_t m_color = 0;
};

} // namespace Orv
