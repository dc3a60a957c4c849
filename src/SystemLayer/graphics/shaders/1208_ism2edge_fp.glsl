// Outline: its colour as the vertex program gave it.
void main()
{
    fragColor = voutColor;
}
