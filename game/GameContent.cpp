// Anchors the game's object library; scene scripts add themselves beside it.
namespace lidomere {
int gameContentAnchor = 0;
}
