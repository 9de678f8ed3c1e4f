#include "Views/Welcome/WelcomeKeyHint.h"

#include "Models/KeyBinding.h"
#include "Services/KeybindingStore.h"

QString welcomeOpenKeyHint(const KeybindingStore *bindings)
{
    const KeyBinding binding = bindings ? bindings->binding(KeyBindingID::openRepository)
                                        : KeyBinding::defaultFor(KeyBindingID::openRepository);
    // A key that can be no shortcut is no key to show either.
    if (keySequence(binding).isEmpty())
        return {};
    return binding.displayString();
}
