#pragma once

// How a key signs commits and tags.
enum class SigningFormat { gpg, ssh };
