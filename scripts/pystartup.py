# Start-up module of the sample game: imported once when the script host
# starts; scene-load scripts and data expressions run in its namespace.
import orv
import scenery

# The scene the logo leads to, and how long the logo stays without a click.
GAME_SCENE = "QUILLMOOR/HALL"
LOGO_TIME_MS = 3000
