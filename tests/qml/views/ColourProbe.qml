import QtQuick

// Looks for a colour in a grabbed picture of an item.
QtObject {
    /// How many pixels of `image` (from TestCase.grabImage) are within `tolerance` (0 to 1, per
    /// channel) of `colour`.
    function count(image, colour, tolerance) {
        let found = 0;
        for (let y = 0; y < image.height; ++y) {
            for (let x = 0; x < image.width; ++x) {
                const pixel = image.pixel(x, y);
                if (Math.abs(pixel.r - colour.r) <= tolerance && Math.abs(pixel.g - colour.g) <= tolerance && Math.abs(pixel.b - colour.b) <= tolerance)
                    ++found;
            }
        }
        return found;
    }

    /// The contrast ratio of two colours (1 to 21), as accessibility guidelines measure it.
    function contrast(a, b) {
        const luminance = c => {
            const channel = v => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4);
            return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
        };
        const la = luminance(a);
        const lb = luminance(b);
        return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
    }
}
